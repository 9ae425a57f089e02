/*
 * Builds the rows of a debug page by running the user parameter's own Serialize against a record
 * that writes text instead of data. OnUserCreate adds the class row and then passes the record to
 * the parameter; for each member the record gathers element texts and appends one row to the
 * page's list.
 */
#include "CAppLnkDebug.h"

#include "CAppEmptyProfile.h"
#include "CAppParam.h"
#include "CAppRecord.h"
#include "CAppVariant.h"

#include <QStringList>

namespace {

// A saving record that turns every member into text.
class DisplayRecord : public CAppRecord
{
public:
    explicit DisplayRecord(QList<QPair<QString, QString>>& rows) : m_rows(rows) {}

    // Starts a member with an empty element list, so texts of the member before do not leak into
    // its row.
    int GetField() override
    {
        m_elements.clear();
        return 1;
    }

    // Called with one element at a time; the index is not needed because the texts are kept in
    // call order.
    void Serialize(void* element, unsigned index) override
    {
        (void)index;
        m_elements.append(textOf(element, GetType() & TYPE_ELEMENT_MASK));
    }

    // Closes the member: its elements become one row, so an array of 1, 2 and 3 reads "1, 2, 3"
    // and a member without elements has an empty text.
    void Validate() override { m_rows.append(qMakePair(GetName(), m_elements.join(QStringLiteral(", ")))); }

private:
    // The code decides the cast, so it must match the real type behind the pointer; a code not
    // listed gives "?" and leaves the element unread.
    static QString textOf(void* element, quint32 code)
    {
        switch (code) {
        case TYPE_STRING:
            return *static_cast<QString*>(element);
        case TYPE_FLAGS:
            // Padded to eight hex digits: flags of 5 read 0x00000005.
            return QStringLiteral("0x%1").arg(quint32(*static_cast<CAppTools::Flags*>(element)), 8, 16,
                                              QChar(u'0'));
        case TYPE_TYPE:
            return QString::number(quint32(*static_cast<CAppTools::Type*>(element)));
        case TYPE_PARAM: {
            CAppParam* child = *static_cast<CAppParam**>(element);
            // Only the child's key is shown; its own members are not visited.
            return child ? child->GetKey() : QString();
        }
        case CAppVariant::VT_VARIANT:
            return static_cast<CAppVariant*>(element)->ToString();
        case CAppVariant::VT_I1:
            return QString::number(*static_cast<qint8*>(element));
        case CAppVariant::VT_UI1:
            return QString::number(*static_cast<quint8*>(element));
        case CAppVariant::VT_I2:
            return QString::number(*static_cast<qint16*>(element));
        case CAppVariant::VT_UI2:
            return QString::number(*static_cast<quint16*>(element));
        case CAppVariant::VT_I4:
            return QString::number(*static_cast<qint32*>(element));
        case CAppVariant::VT_UI4:
            return QString::number(*static_cast<quint32*>(element));
        case CAppVariant::VT_I8:
            return QString::number(*static_cast<qint64*>(element));
        case CAppVariant::VT_UI8:
            return QString::number(*static_cast<quint64*>(element));
        default:
            return QStringLiteral("?");
        }
    }

    // Refers to the page's list, which must outlive the record.
    QList<QPair<QString, QString>>& m_rows;
    QStringList m_elements;
};

} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppLnkDebug, CAppLnkSheet)

CAppLnkDebug::CAppLnkDebug() = default;

CAppLnkDebug::~CAppLnkDebug() = default;

void CAppLnkDebug::OnUserCreate()
{
    // Emptied before the null check, so a link without a user parameter shows no stale rows.
    m_Rows.clear();
    CAppParam* param = GetUserParam();
    if (!param)
        return;
    m_Rows.append(qMakePair(QStringLiteral("Class"), param->GetClassName()));
    DisplayRecord record(m_Rows);
    param->Serialize(&record);
}

void CAppLnkDebug::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateEmptyProfile(resources, QStringLiteral("CAppLnkDebug"));
}
