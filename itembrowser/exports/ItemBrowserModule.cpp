// The module's exported functions and its one application object. Each
// export runs the library's own functions, never another export by its name
// (the IEC syntax library exports functions of the same names), and lets no
// fault leave it: a failed start-up or any fault fails the call.

#include "CVemoSymbApp.h"
#include "ItemBrowse.h"
#include "ItemBrowserExports.h"
#include "ItemXmlForm.h"
#include "ModuleFile.h"

#define KORVO_ITEMBROWSER_EXPORT __attribute__((visibility("default")))

namespace {

using itembrowser::CVemoSymbApp;

QString ThisModuleFolder()
{
    return korvo::module::FolderContaining(reinterpret_cast<const void*>(&ThisModuleFolder));
}

// Made by the first export and destroyed when the module is unloaded.
CVemoSymbApp& TheApp()
{
    static CVemoSymbApp app(ThisModuleFolder());
    return app;
}

// The work of an export on the started application object; `failed` when
// start-up failed or the work raised.
template <typename Result, typename Work> Result Run(Result failed, int32_t* cursor, Work work)
{
    try {
        CVemoSymbApp& app = TheApp();
        if (app.Start())
            return work(app);
    } catch (...) {
    }
    if (cursor)
        *cursor = itembrowser::kCursorEnd;
    return failed;
}

} // namespace

extern "C" {

KORVO_ITEMBROWSER_EXPORT int bBrowseTopic(char* name, TopicBrowseValues* values, int32_t* cursor)
{
    return Run(0, cursor,
               [&](CVemoSymbApp& app) { return itembrowser::BrowseTopic(app, name, values, cursor); });
}

KORVO_ITEMBROWSER_EXPORT int bBrowseModule(uint32_t kind, const char* topic, ModuleBrowseRecord* record,
                                           int32_t* cursor)
{
    return Run(0, cursor, [&](CVemoSymbApp& app) {
        return itembrowser::BrowseModule(app, kind, topic, record, cursor);
    });
}

KORVO_ITEMBROWSER_EXPORT int bBrowseItemFromModule(uint32_t kind, const char* topic, const char* module,
                                                   char* name, int32_t* cursor)
{
    return Run(0, cursor, [&](CVemoSymbApp& app) {
        return itembrowser::BrowseItemFromModule(app, kind, topic, module, name, cursor);
    });
}

KORVO_ITEMBROWSER_EXPORT int bBrowseItem(uint32_t kind, const char* topic, const char* pattern,
                                         uint32_t dataType, uint32_t accessMask, char* name, int32_t* cursor)
{
    return Run(0, cursor, [&](CVemoSymbApp& app) {
        return itembrowser::BrowseItem(app, kind, topic, pattern, dataType, accessMask, name, cursor);
    });
}

KORVO_ITEMBROWSER_EXPORT int nValidateItem(uint32_t kindMask, const char* topic, const char* item,
                                           IecItemRecord* record)
{
    return Run(itembrowser::kItemNotFound, nullptr, [&](CVemoSymbApp& app) {
        return itembrowser::ValidateItem(app, kindMask, topic, item, record);
    });
}

KORVO_ITEMBROWSER_EXPORT void LoadXMLForm()
{
    // The names read are not used by anything yet.
    Run(0, nullptr, [](CVemoSymbApp& app) {
        itembrowser::LoadXMLForm(app);
        return 0;
    });
}

KORVO_ITEMBROWSER_EXPORT int bSaveXMLForm()
{
    return Run(0, nullptr, [](CVemoSymbApp& app) { return itembrowser::SaveXMLForm(app); });
}

} // extern "C"
