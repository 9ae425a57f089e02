#pragma once
// What the offline pages' tests share: the channel scene in the shipped
// descriptions with the pages registered, a page shown offscreen as its
// sheet shows it, and the boxes it showed.

#include "DeviceChannelScene.h"
#include "OfflinePages.h"

#include "CHelpPage.h"

#include "BaseCommandIds.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace offlinepages::test {

inline constexpr quint32 kPropertiesCommand = 20005;

class PageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened());
        InstallOfflinePages();
        SetCurrentCommand(kPropertiesCommand);
    }
    void TearDown() override
    {
        page.reset();
        UninstallOfflinePages();
        SetCurrentCommand(0);
        SetDiagnosticMode(0);
    }
    CAppResources* resources() const { return scene.model.library.link.config()->GetResources(); }
    // The page shown and initialised as its sheet shows it, then activated.
    template <typename Page> Page* Show(std::unique_ptr<Page> made)
    {
        Page* shown = made.get();
        page = std::move(made);
        page->show();
        page->InitOnce();
        page->OnSetActive();
        return shown;
    }
    template <typename T> T* Control(unsigned id) const { return page->findChild<T*>(QString::number(id)); }
    QStringList& Boxes() { return scene.model.library.link.sink.boxes; }
    QList<int>& BoxAnswers() { return scene.model.library.link.sink.boxAnswers; }

    korvo::test::DeviceChannelScene scene;
    std::unique_ptr<CHelpPage> page;
};

// The tree's items, indented two blanks per level.
inline QStringList TreeLines(QTreeWidget* tree)
{
    QStringList lines;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        lines << QString(depth * 2, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// The child in the group under its key; null (and the child gone) when the
// group refused it, a key being taken whatever its case.
template <typename T> T* Adopt(CAppParamGroup* group, const QString& key, std::unique_ptr<T> child)
{
    group->SetAt(key, child.get());
    return child->GetParent() == group ? child.release() : nullptr;
}

inline CAppParam* AddValue(CAppParamGroup* group, const QString& key, const CAppVariant& value)
{
    auto param = std::make_unique<CAppParamValue>(key);
    param->SetVariant(value);
    return Adopt(group, key, std::move(param));
}

// A device number as the shipped descriptions declare it: unsigned, 0 to
// 127.
inline CAppParam* AddNumber(CAppParamGroup* group, const QString& key, quint32 value)
{
    auto param = std::make_unique<CAppParamNumeric>(key);
    param->SetType(CAppVariant::VT_UI4);
    param->SetMinValue(CAppVariant(quint32(0)));
    param->SetMaxValue(CAppVariant(quint32(127)));
    param->SetVariant(CAppVariant(value));
    return Adopt(group, key, std::move(param));
}

inline CAppParamGroup* AddChildGroup(CAppParamGroup* group, const QString& key,
                                     const QString& alias = QString())
{
    auto child = std::make_unique<CAppParamGroup>(key);
    child->SetKey(key);
    child->SetName(key);
    if (!alias.isEmpty())
        child->SetAlias(alias);
    return Adopt(group, key, std::move(child));
}

} // namespace offlinepages::test
