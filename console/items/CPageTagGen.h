#pragma once
// The identification page of an item (template 2018): its name, type,
// offsets and address text. The name is checked whenever the page's data
// are exchanged; it reaches the record only when the sheet's caller stores
// the page's values (OK, Previous, Next).

#include "CTagPage.h"

#include <memory>
#include <vector>

class CInterfaceTag;
class QLabel;
class QLineEdit;
struct st_module;
struct st_tag;

class CPageTagGen final : public CTagPage
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 2018;

    explicit CPageTagGen(const ItemUi& ui, QWidget* parent = nullptr);

    QString m_strSyntax;
    QString m_strDataType;
    int m_nItemOffset = 0;
    int m_nBlockOffset = 0;
    int m_nBit = 0;
    st_tag* m_pItem = nullptr;
    CInterfaceTag* m_pItems = nullptr;
    QString m_strName;
    const std::vector<std::unique_ptr<st_module>>* m_pModules = nullptr;

    bool UpdateData() override;
    QLineEdit* GetNameEdit() const { return m_pName; }

protected:
    void OnInitDialog() override;

private:
    bool CheckName(const QString& name) const;
    void ShowData();

    QLineEdit* m_pName;
    QLineEdit* m_pDataType;
    QLineEdit* m_pBlockOffset;
    QLineEdit* m_pItemOffset;
    QLineEdit* m_pBitEdit;
    QLineEdit* m_pSyntax;
    QLabel* m_pBitLabel;
    QLabel* m_pBitNote;
};
