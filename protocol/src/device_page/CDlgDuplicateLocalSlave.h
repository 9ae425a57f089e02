#pragma once
// "Duplicate Target (Class1 Tag)" (dialog 302): how many copies of a tag.

#include "CDlgDuplicateCount.h"

class CDlgDuplicateLocalSlave : public CDlgDuplicateCount
{
public:
    static constexpr unsigned kDialogId = 302;

    explicit CDlgDuplicateLocalSlave(QWidget* parent = nullptr);
    ~CDlgDuplicateLocalSlave() override;
};
