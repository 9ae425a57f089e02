#pragma once
// The parameter that holds other parameters: children in insertion order,
// found by key without regard to case, owned and deleted by the group, and
// reached from any group by backslash-separated key paths.

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppKeyToPtr.h"
#include "CAppParam.h"
#include "KORVO_Kel_export.h"

#include <QString>

#include <type_traits>

class KORVO_KEL_EXPORT CAppParamGroup : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CAppParamGroup)

public:
    // How a parameter enters a group.
    enum EN_ADD_MODE {
        ADD_KEY = 0,      // under the given key
        ADD_AUTO_KEY = 1, // under the key, "_" and the first free number
        ADD_MERGE = 2,    // under the given key, only when it is free
    };

    CAppParamGroup();
    explicit CAppParamGroup(const QString& name);
    CAppParamGroup(const QString& name, const QString& ref);
    ~CAppParamGroup() override;

    CAppParamGroup* GetGroup() override;
    void DataSerialize(CAppDataRecord* record) override;
    void Serialize(CAppRecord* record) override;
    unsigned ObjectSize() override;
    unsigned ObjectCount() override;

    CAppKeyPosition GetStartPosition() const { return m_children.GetStartPosition(); }
    CAppParam* GetNextPtr(CAppKeyPosition& position) const { return m_children.GetNextPtr(position); }
    // The next child from the position on whose upper-case key matches the
    // pattern ("*" the rest, "?" one character); null when none.
    CAppParam* GetNextPtr(const QString& pattern, CAppKeyPosition& position) const;
    unsigned GetCount() const { return static_cast<unsigned>(m_children.GetCount()); }
    // The key of the index-th child as it was given; empty past the end.
    QString GetKeyAt(unsigned index) const;

    // Inserts the parameter at the path; returns it (whether or not it was
    // entered), or null for an empty key in mode 0 or an unreachable group.
    // A parameter that is not entered stays with the caller, untouched.
    CAppParam* SetAt(const QString& path, CAppParam* param, EN_ADD_MODE mode = ADD_KEY)
    {
        QString copy = path;
        return _SetAt(copy, param, mode);
    }

    // The parameter at the path as a T: 1 when found, 0 when not; a found
    // parameter of another class raises.
    template <typename T> int GetAt(const QString& path, T*& out)
    {
        QString copy = path;
        CAppParam* found = _GetAt(copy);
        out = nullptr;
        if (!found)
            return 0;
        out = CAppDynamic::GetPtrClass(T::GetThisClass(), found) ? static_cast<T*>(found) : nullptr;
        if (!out)
            KEL_THROW(QStringLiteral("Not an derived class for this pointer"));
        return 1;
    }

    // The value of the parameter at the path, converted to T: 1 when found.
    template <typename T> int GetValue(const QString& path, T& out);

    // Gives the parameter at the path a value made from T: 1 when found.
    template <typename T> int SetValue(const QString& path, const T& value)
    {
        CAppParam* param = nullptr;
        if (!GetAt<CAppParam>(path, param))
            return 0;
        param->SetVariant(CAppVariant(value));
        return 1;
    }

    // A parameter's value as its variant, for readers that convert it
    // themselves (and let a failed conversion raise).
    static CAppVariant VariantOf(CAppParam* param) { return param->GetVariant(); }

    // Gives the parameter at the path the 16-bit unsigned value: 1 when found.
    int SetWordValue(const QString& path, quint16 value) { return SetValue(path, value); }

    // Removes and deletes the parameter at the path: 1 when it was there.
    int RemoveParam(const QString& path);
    // Removes and deletes every child, whatever the auto-delete flag.
    void RemoveAll();
    // Whether the destructor deletes the children.
    void SetAutoDelete(int autoDelete) { m_children.SetAutoDelete(autoDelete); }
    // One place towards the end, and one towards the start.
    void MoveUp(const QString& key) { m_children.MoveUp(key); }
    void MoveDown(const QString& key) { m_children.MoveDown(key); }

    unsigned GetAutoIndex() const { return m_dwAutoIndex; }
    void IncAutoIndex() { ++m_dwAutoIndex; }
    // Puts the counter back, after an entry that took a number was undone.
    void SetAutoIndex(quint32 index) { m_dwAutoIndex = index; }
    QString GetRef() const { return m_strRef; }
    void SetRef(const QString& ref) { m_strRef = ref; }

    int FindName(const QString& path, QString& text, CAppResources* resources);
    int FindFmtValue(const QString& path, QString& text, CAppResources* resources);
    int FindSetFlags(const QString& path, quint32 bits);
    int FindResetFlags(const QString& path, quint32 bits);

protected:
    void _Check() override;
    // Called on the top group of a tree after a child was entered into or
    // removed from any group of it.
    virtual void OnTreeChanged() {}

private:
    friend class CAppParam;
    friend class CAppRecord;
    friend class CAppDynamic;

    // Makes the group's built-in profile: its list page and its icons.
    static void _ResourcesInit(CAppResources* resources);
    // Tells the top group of the tree that its content changed.
    void NoteTreeChanged();

    // Calls the function with the parameter at the path: 1 when found.
    template <typename Function> int WithParamAt(const QString& path, Function function)
    {
        QString copy = path;
        CAppParam* param = _GetAt(copy);
        if (!param)
            return 0;
        function(param);
        return 1;
    }

    // Calls the function with each child, in order.
    template <typename Function> void ForEachChild(Function function) const
    {
        CAppKeyPosition position = GetStartPosition();
        while (position) {
            if (CAppParam* child = GetNextPtr(position))
                function(child);
        }
    }

    // The group that the path's tokens lead to (the path is cut down to its
    // final key), or null.
    CAppParamGroup* _GetGroup(QString& path);
    CAppParam* _GetAt(QString& path);
    CAppParam* _SetAt(QString& path, CAppParam* param, EN_ADD_MODE mode);
    void ShowEmptyKey();
    void ShowNotFound(const QString& finalKey);

    CAppKeyToPtr<CAppParam> m_children;
    quint32 m_dwAutoIndex = 0;
    QString m_strRef;
};

namespace detail {

template <typename T> void variantTo(const CAppVariant& value, T& out)
{
    if constexpr (std::is_same_v<T, QString>) {
        out = value.ToString();
    } else {
        CAppVariant converted;
        if constexpr (std::is_same_v<T, quint32>)
            converted.ChangeType(CAppVariant::VT_UI4, &value, 1);
        else if constexpr (std::is_same_v<T, qint32>)
            converted.ChangeType(CAppVariant::VT_I4, &value, 1);
        else if constexpr (std::is_same_v<T, quint16>)
            converted.ChangeType(CAppVariant::VT_UI2, &value, 1);
        else if constexpr (std::is_same_v<T, qint16>)
            converted.ChangeType(CAppVariant::VT_I2, &value, 1);
        else if constexpr (std::is_same_v<T, quint8>)
            converted.ChangeType(CAppVariant::VT_UI1, &value, 1);
        else if constexpr (std::is_same_v<T, qint8>)
            converted.ChangeType(CAppVariant::VT_I1, &value, 1);
        else if constexpr (std::is_same_v<T, double>)
            converted.ChangeType(CAppVariant::VT_R8, &value, 0);
        else
            static_assert(sizeof(T) == 0, "no conversion to this type");
        if constexpr (std::is_same_v<T, double>)
            out = converted.GetType() == CAppVariant::VT_R8 ? converted.RawReal() : 0.0;
        else if constexpr (std::is_signed_v<T>)
            out = converted.IsEmpty() ? T(0) : static_cast<T>(converted.RawSigned());
        else
            out = converted.IsEmpty() ? T(0) : static_cast<T>(converted.RawUnsigned());
    }
}

} // namespace detail

template <typename T> int CAppParamGroup::GetValue(const QString& path, T& out)
{
    CAppParam* param = nullptr;
    if (!GetAt<CAppParam>(path, param))
        return 0;
    detail::variantTo(param->GetVariant(), out);
    return 1;
}
