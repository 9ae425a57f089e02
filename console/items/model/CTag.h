#pragma once
// The value objects of the several-items customisation page: one object per
// selected item wraps its record, gives its properties as texts, checks the
// texts typed for all the items at once against this item's type, format
// and values, and writes accepted values into the record's property block.
// Bit items (CTag itself) have no format, limits or scaling; integer and
// real items come as a single value or an array, which differ only in the
// property block they read and write.

#include "KorvoProtocol.h"

#include <QString>

struct st_tag;

// Reads a real number (blanks around it allowed): 1 read, 0 not a number.
// A zero is a number only when written from a '0'; NaN is never one.
int ParseReal(const QString& text, double& value);

class CTag
{
public:
    explicit CTag(st_tag* item) : m_pItem(item) {}
    virtual ~CTag();

    virtual QString GetDeadbandText() const;
    virtual QString GetFormatText() const;
    virtual QString GetMinText() const { return {}; }
    virtual QString GetMaxText() const { return {}; }
    virtual QString GetScaleText() const { return {}; }
    virtual QString GetConstantText() const { return {}; }
    virtual int HasLimits() const { return m_nLimits; }
    virtual int HasScaling() const { return m_nScaling; }
    virtual void ClearLimits();
    virtual void ClearScaling();
    // The checks: format is the format chosen on the page (0 to 5) or -1 for
    // the item's own; a refusal gives the text to show and the id of the
    // field to focus, one of the ids passed in.
    virtual bool CheckLimitValues(const QString& low, int lowId, const QString& high, int highId, int format,
                                  QString& message, int& fieldId);
    virtual bool CheckLimitsForItem(const QString& low, int lowId, const QString& high, int highId,
                                    int format, QString& message, int& fieldId);
    virtual bool CheckScalingForItem(const QString& scale, const QString& constant, int format,
                                     QString& message);
    virtual void SetDeadband(float value);
    virtual void SetFormat(int format);
    // The formats the item allows; the caller passes its room in count.
    virtual void GetFormats(int* list, int& count) const;
    virtual void ApplyLimits(const QString& low, const QString& high) { (void)low, (void)high; }
    virtual bool CheckScalingValues(const QString& scale, int scaleId, const QString& constant,
                                    int constantId, int format, QString& message, int& fieldId);
    virtual void ApplyScaling(const QString& scale, const QString& constant) { (void)scale, (void)constant; }
    virtual bool CheckLimitRange(const QString& low, int lowId, const QString& high, int highId, int format,
                                 QString& message, int& fieldId);

    const QString& GetName() const { return m_strName; }
    void SetName(const QString& name) { m_strName = name; }
    int GetFormat() const { return m_nFormat; }
    st_tag* GetItem() const { return m_pItem; }

protected:
    // The record's property block this class writes; none for bit items,
    // whose writes change nothing in the record.
    virtual ST_ITEM_PROPS* Block() const { return nullptr; }
    // The format a check works with: the one passed, or the item's own.
    int EffectiveFormat(int format) const { return format == -1 ? m_nFormat : format; }
    // The incompatible-format refusal (string 7037) with this item's name.
    QString FormatRefusal() const;
    // A coefficient and a constant checked by a text check of the class
    // (empty passes; the coefficient may not be zero).
    using TextCheck = bool (*)(const QString& text, bool refuseZero, QString& message);
    bool CheckScalingTexts(const QString& scale, int scaleId, const QString& constant, int constantId,
                           int format, QString& message, int& fieldId, TextCheck check) const;
    // Takes deadband, format, flags and their copy from a property block.
    void ReadBlock(const ST_ITEM_PROPS& props);

    QString m_strName;
    float m_fDeadband = 0;
    qint32 m_nFormat = 0;
    quint32 m_nLimits = 0;
    quint32 m_nScaling = 0;
    quint32 m_dwFlags = 0;
    st_tag* m_pItem;
};

// Byte, word and dword items: the limits, coefficient and constant as the
// record's 32-bit values.
class CTagInt : public CTag
{
public:
    // Conversions of ParseInteger: signed, unsigned.
    enum Conversion { kSigned, kUnsigned };
    // 0 read, 1 not a number, 34 out of the 32 bits of the conversion. An
    // unsigned text keeps its whole magnitude.
    static int ParseInteger(const QString& text, Conversion conversion, double& value);

    QString GetMinText() const override;
    QString GetMaxText() const override;
    QString GetScaleText() const override;
    QString GetConstantText() const override;
    bool CheckLimitValues(const QString& low, int lowId, const QString& high, int highId, int format,
                          QString& message, int& fieldId) override;
    void GetFormats(int* list, int& count) const override;
    void ApplyLimits(const QString& low, const QString& high) override;
    bool CheckScalingValues(const QString& scale, int scaleId, const QString& constant, int constantId,
                            int format, QString& message, int& fieldId) override;
    void ApplyScaling(const QString& scale, const QString& constant) override;
    bool CheckLimitRange(const QString& low, int lowId, const QString& high, int highId, int format,
                         QString& message, int& fieldId) override;

protected:
    explicit CTagInt(st_tag* item) : CTag(item) {}
    void ReadValues();
    // A limit's text in the item's signedness.
    QString LimitText(quint32 value, quint32 flag) const;
    // Checks one limit text against the bounds of the format.
    bool CheckLimitText(const QString& text, int format, QString& message) const;

    quint32 m_lower = 0;
    quint32 m_upper = 0;
    quint32 m_scale = 0;
    quint32 m_constant = 0;
};

// Real items: 32-bit floats.
class CTagFloat : public CTag
{
public:
    QString GetMinText() const override;
    QString GetMaxText() const override;
    QString GetScaleText() const override;
    QString GetConstantText() const override;
    bool CheckLimitValues(const QString& low, int lowId, const QString& high, int highId, int format,
                          QString& message, int& fieldId) override;
    void GetFormats(int* list, int& count) const override;
    void ApplyLimits(const QString& low, const QString& high) override;
    bool CheckScalingValues(const QString& scale, int scaleId, const QString& constant, int constantId,
                            int format, QString& message, int& fieldId) override;
    void ApplyScaling(const QString& scale, const QString& constant) override;
    bool CheckLimitRange(const QString& low, int lowId, const QString& high, int highId, int format,
                         QString& message, int& fieldId) override;

protected:
    explicit CTagFloat(st_tag* item) : CTag(item) {}
    void ReadValues();
    QString ValueText(float value, quint32 flag) const;

    float m_lower = 0;
    float m_upper = 0;
    float m_scale = 0;
    float m_constant = 0;
};

class CTagSingleInt final : public CTagInt
{
public:
    explicit CTagSingleInt(st_tag* item);

private:
    ST_ITEM_PROPS* Block() const override;
};

class CTagVectorInt final : public CTagInt
{
public:
    explicit CTagVectorInt(st_tag* item);

private:
    ST_ITEM_PROPS* Block() const override;
};

class CTagSingleFloat final : public CTagFloat
{
public:
    explicit CTagSingleFloat(st_tag* item);

private:
    ST_ITEM_PROPS* Block() const override;
};

class CTagVectorFloat final : public CTagFloat
{
public:
    explicit CTagVectorFloat(st_tag* item);

private:
    ST_ITEM_PROPS* Block() const override;
};

// The value object of a record by its data type and kind; null for a data
// type or kind it has none for.
CTag* CreateItemValue(st_tag* item);
