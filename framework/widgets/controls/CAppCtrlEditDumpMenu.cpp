// The dump editor's context menu: four popup menus built at run time, the
// enabling before display, the commands and the rules between the items.

#include "CAppCtrlEditDump.h"

#if defined(KORVO_CTRL_MFC_BUILD)
// The protocol library's own table holds the same texts under the same ids.
QString ProtocolString(unsigned id);
#else
#include "CAppTools.h"
#endif

#include <QContextMenuEvent>
#include <QMenu>

using Dump = KEL_CTRL_EDIT_DUMP;

namespace {

// Menu id + this = text id, for the display items.
constexpr unsigned kTextOffset = 24925;
// Distance in pixels, right and down from the viewport's corner, at which OnContextMenu opens the
// menu when there is no mouse position to use.
constexpr int kKeyboardMenuInset = 5;

// Pairs an edit command with its text id, since these texts do not follow the fixed offset of the
// display items.
struct EditItemText
{
    unsigned id;
    unsigned text;
};

// This table also decides what counts as an edit item: IsEditItem searches it, and AddItem makes
// every id not listed here checkable.
const EditItemText kEditTexts[] = {
    {Dump::ID_EDIT_UNDO, 57722},  {Dump::ID_EDIT_CUT, 57723},   {Dump::ID_EDIT_COPY, 57724},
    {Dump::ID_EDIT_PASTE, 57725}, {Dump::ID_EDIT_CLEAR, 57726}, {Dump::ID_EDIT_SELECT_ALL, 57727},
};

QString LoadText(unsigned id)
{
#if defined(KORVO_CTRL_MFC_BUILD)
    return ProtocolString(id);
#else
    return CAppTools::LoadStringW(id);
#endif
}

bool IsEditItem(unsigned id)
{
    for (const EditItemText& item : kEditTexts) {
        if (item.id == id)
            return true;
    }
    return false;
}

// Reads back the id that AddItem stored as decimal digits in the object name. Separators and
// submenu entries are given no such name, so the conversion fails and they yield 0.
unsigned ItemId(const QAction* action)
{
    bool ok = false;
    const unsigned id = action->objectName().toUInt(&ok);
    return ok ? id : 0;
}

} // namespace

QString Dump::MenuText(unsigned id) const
{
    // The edit items have texts of their own; the display items take the
    // text of id + 24925.
    for (const EditItemText& item : kEditTexts) {
        if (item.id == id)
            return LoadText(item.text);
    }
    return LoadText(id + kTextOffset);
}

// Derives a check mark from the editor's members, not from the menu, so it also works for an item
// that does not exist yet. DessineMenu and SetMenuVisible use it to give new items their state;
// edit ids match nothing here and return false.
bool Dump::SettingChecked(unsigned id) const
{
    switch (id) {
    case ID_BINARY:
        return m_nBase == BASE_BINARY;
    case ID_HEXA:
        return m_nBase == BASE_HEXA;
    case ID_DECIMAL:
        return m_nBase == BASE_DECIMAL;
    case ID_INTEL:
        return m_bIntel != 0;
    case ID_MOTOROLA:
        return m_bIntel == 0;
    case ID_SIGNED:
        return m_bSigned != 0;
    case ID_UNSIGNED:
        return m_bSigned == 0;
    case ID_8BITS:
        return m_nFormat == FORMAT_8;
    case ID_16BITS:
        return m_nFormat == FORMAT_16;
    case ID_32BITS:
        return m_nFormat == FORMAT_32;
    case ID_1BIT:
        return m_nFormat == FORMAT_1_BIT;
    case ID_ONE_BY_ONE:
        return m_nFormat == FORMAT_ONE_BY_ONE;
    case ID_ADDRESS:
        return m_bShowAddress != 0;
    case ID_DATA:
        return m_bShowData != 0;
    case ID_ASCII:
        return m_bShowAscii != 0;
    case ID_ADDRESS_WIDTH:
        return m_bLongAddress != 0;
    default:
        break;
    }
    // The column ids stand for powers of two and must be consecutive: the third one, ID_COLUMNS_1
    // + 2, means 1 << 2 = 4 columns, and 16 columns is ID_COLUMNS_1 + 4.
    if (id >= ID_COLUMNS_1 && id <= ID_COLUMNS_16)
        return m_nColumns == (1 << (id - ID_COLUMNS_1));
    return false;
}

// Creates the action with the menu as its owner but does not insert it; the caller chooses the
// place.
QAction* Dump::AddItem(QMenu* menu, unsigned id, bool checked)
{
    auto* action = new QAction(MenuText(id), menu);
    // The object name is the only link from an action back to its id, and FindMenuItem depends on
    // it.
    action->setObjectName(QString::number(id));
    if (!IsEditItem(id)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
    // The sign matters only to decimal cells, so both items start disabled in the other bases.
    // OnBaseCommand keeps this up to date afterwards.
    if (id == ID_SIGNED || id == ID_UNSIGNED)
        action->setEnabled(m_nBase == BASE_DECIMAL);
    // QAction emits triggered when the user picks the item, not on setChecked, so CheckItem can
    // move the marks without starting a command.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

// Builds the four menus once; a further call returns at once and keeps the existing items and
// their states. The menus have no parent widget, and addMenu does not take ownership of a submenu,
// so Qt's parent chain does not delete them.
void Dump::DessineMenu()
{
    if (m_menuContexte)
        return;
    m_menuContexte = new QMenu;
    m_menuBase = new QMenu(LoadText(57719));
    m_menuFormat = new QMenu(LoadText(57720));
    m_menuColumns = new QMenu(LoadText(57721));
    auto add = [this](QMenu* menu, unsigned id) { menu->addAction(AddItem(menu, id, SettingChecked(id))); };
    add(m_menuContexte, ID_EDIT_UNDO);
    m_menuContexte->addSeparator();
    for (unsigned id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR})
        add(m_menuContexte, id);
    m_menuContexte->addSeparator();
    add(m_menuContexte, ID_EDIT_SELECT_ALL);
    m_menuContexte->addSeparator();
    m_menuContexte->addMenu(m_menuBase);
    m_menuContexte->addMenu(m_menuFormat);
    for (unsigned id : {ID_ADDRESS, ID_DATA, ID_ASCII, ID_ADDRESS_WIDTH})
        add(m_menuContexte, id);
    m_menuContexte->addMenu(m_menuColumns);
    for (unsigned id : {ID_BINARY, ID_HEXA, ID_DECIMAL})
        add(m_menuBase, id);
    m_menuBase->addSeparator();
    add(m_menuBase, ID_SIGNED);
    add(m_menuBase, ID_UNSIGNED);
    for (unsigned id : {ID_8BITS, ID_16BITS, ID_32BITS, ID_1BIT})
        add(m_menuFormat, id);
    m_menuFormat->addSeparator();
    add(m_menuFormat, ID_INTEL);
    add(m_menuFormat, ID_MOTOROLA);
    for (unsigned id = ID_COLUMNS_1; id <= ID_COLUMNS_16; ++id)
        add(m_menuColumns, id);
}

// Searches all four menus, so callers need not know where an item lives. Menus not built yet are
// skipped, and an item taken out by SetMenuVisible gives a null result, which CheckItem and
// EnableItem turn into doing nothing.
QAction* Dump::FindMenuItem(unsigned id) const
{
    for (QMenu* menu : {m_menuContexte, m_menuBase, m_menuFormat, m_menuColumns}) {
        if (!menu)
            continue;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->menu() && ItemId(action) == id)
                return action;
        }
    }
    return nullptr;
}

void Dump::CheckItem(unsigned id, bool checked)
{
    if (QAction* action = FindMenuItem(id))
        action->setChecked(checked);
}

void Dump::EnableItem(unsigned id, bool enabled)
{
    if (QAction* action = FindMenuItem(id))
        action->setEnabled(enabled);
}

// An item that is absent counts as unchecked. BinaryRestrictions and OnFormatCommand read their
// conditions this way, so removing an item also affects them.
bool Dump::IsItemChecked(unsigned id) const
{
    const QAction* action = FindMenuItem(id);
    return action && action->isChecked();
}

// Makes a run of checkable items behave like radio buttons. Picking an item that is already
// checked makes Qt uncheck it before the command runs; setting every mark again restores it.
void Dump::CheckRange(unsigned first, unsigned last, unsigned chosen)
{
    for (unsigned id = first; id <= last; ++id)
        CheckItem(id, id == chosen);
    // Has an effect of its own only if chosen lies outside first to last.
    CheckItem(chosen, true);
}

// Enabling and showing.

void Dump::MenuContexte()
{
    // A selection start of -1 means that nothing is selected. Copy needs just a selection, while
    // the items that change data also need the editor not to be read-only.
    const bool selected = m_nSelStart != -1;
    EnableItem(ID_EDIT_UNDO, m_data.IsChangePending() && !m_bReadOnly);
    EnableItem(ID_EDIT_PASTE, !m_clip.isEmpty() && !m_bReadOnly);
    EnableItem(ID_EDIT_COPY, selected);
    EnableItem(ID_EDIT_CUT, selected && !m_bReadOnly);
    EnableItem(ID_EDIT_CLEAR, selected && !m_bReadOnly);
}

// Opens the menu at a screen position; the point (-1, -1) stands for a request from the keyboard.
// DessineMenu must have run before, because the menu pointer is used without a test.
void Dump::OnContextMenu(QPoint screenPoint)
{
    if (screenPoint == QPoint(-1, -1))
        screenPoint = viewport()->mapToGlobal(QPoint(kKeyboardMenuInset, kKeyboardMenuInset));
    // The enabled states are not kept current between displays, so they are worked out just before
    // each popup.
    MenuContexte();
    // Not modal: the chosen item runs its command when it is triggered.
    m_menuContexte->popup(screenPoint);
}

void Dump::contextMenuEvent(QContextMenuEvent* event)
{
    OnContextMenu(event->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : event->globalPos());
    event->accept();
}

// Opens the same menu from the option button, with its corner at the button's lower left; without
// a button nothing happens.
void Dump::PopupMenu()
{
    if (!m_pOptionButton)
        return;
    MenuContexte();
    m_menuContexte->popup(m_pOptionButton->mapToGlobal(QPoint(0, m_pOptionButton->height())));
}

// Commands.

void Dump::OnCommand(unsigned id)
{
    // The range tests here need the ids of each group to stay consecutive and the groups not to
    // overlap. Ids outside the groups reach the switch, where an unknown one is ignored.
    if (id >= ID_BINARY && id <= ID_DECIMAL) {
        OnBaseCommand(id);
    } else if (id == ID_INTEL || id == ID_MOTOROLA) {
        SetTypeAffichage(id == ID_MOTOROLA ? 1 : 0);
    } else if (id == ID_SIGNED || id == ID_UNSIGNED) {
        SetSigne(id == ID_SIGNED);
    } else if (id >= ID_8BITS && id <= ID_ONE_BY_ONE) {
        OnFormatCommand(id);
    } else if (id >= ID_COLUMNS_1 && id <= ID_COLUMNS_16) {
        // The marks move first because BinaryRestrictions judges by the checked items and not by
        // the members.
        CheckRange(ID_COLUMNS_1, ID_COLUMNS_16, id);
        BinaryRestrictions();
        ChangeColumns(1 << (id - ID_COLUMNS_1));
        Repaint();
    } else if (id >= ID_ADDRESS && id <= ID_ADDRESS_WIDTH) {
        OnDisplayCommand(id);
    } else {
        switch (id) {
        case ID_EDIT_CLEAR:
            OnEditClear();
            break;
        case ID_EDIT_COPY:
            OnEditCopy();
            break;
        case ID_EDIT_CUT:
            OnEditCut();
            break;
        case ID_EDIT_PASTE:
            OnEditPaste();
            break;
        case ID_EDIT_SELECT_ALL:
            OnEditSelectAll();
            break;
        case ID_EDIT_UNDO:
            OnEditUndo();
            break;
        default:
            break;
        }
    }
}

void Dump::OnBaseCommand(unsigned id)
{
    CheckRange(ID_BINARY, ID_DECIMAL, id);
    const bool decimal = id == ID_DECIMAL;
    EnableItem(ID_SIGNED, decimal);
    EnableItem(ID_UNSIGNED, decimal);
    // Decimal has no ASCII pane, so its mark goes out, but m_bShowAscii is not changed here.
    // Choosing another base can therefore bring the mark back from the member.
    CheckItem(ID_ASCII, decimal ? false : m_bShowAscii != 0);
    BinaryRestrictions();
    // The base is the distance of the id from ID_BINARY, so the BASE_ values must start at 0 and
    // follow the order of the menu ids.
    ChangeBase(static_cast<int>(id - ID_BINARY));
    Repaint();
}

void Dump::OnFormatCommand(unsigned id)
{
    CheckRange(ID_8BITS, ID_ONE_BY_ONE, id);
    // Only 8-bit cells go together with the ASCII pane. Every other format switches the pane off
    // in both the member and the mark.
    if (id == ID_8BITS) {
        m_bShowAscii = IsItemChecked(ID_ASCII) ? 1 : 0;
    } else {
        m_bShowAscii = 0;
        CheckItem(ID_ASCII, false);
    }
    BinaryRestrictions();
    // Indexed by id - ID_8BITS, so the entries must keep the order of the ids.
    static const int kFormats[5] = {FORMAT_8, FORMAT_16, FORMAT_32, FORMAT_1_BIT, FORMAT_ONE_BY_ONE};
    ChangeFormat(kFormats[id - ID_8BITS]);
    Repaint();
}

void Dump::OnDisplayCommand(unsigned id)
{
    const QAction* item = FindMenuItem(id);
    const bool state = item ? !item->isChecked() : !SettingChecked(id);
    CheckItem(id, state);
    const int value = state ? 1 : 0;
    if (id == ID_ADDRESS) {
        m_bShowAddress = value;
    } else if (id == ID_DATA) {
        m_bShowData = value;
    } else if (id == ID_ADDRESS_WIDTH) {
        m_bLongAddress = value;
    } else {
        // The ASCII pane needs 8-bit cells and a base other than decimal, so both are corrected
        // first. The member and the mark are written after these calls, so that the chosen state
        // is the one that stays.
        if (m_nFormat != FORMAT_8)
            SetFormat(FORMAT_8);
        if (m_nBase == BASE_DECIMAL)
            SetBase(BASE_HEXA);
        m_bShowAscii = value;
        CheckItem(ID_ASCII, state);
    }
    // The caret position depends on the pane widths, so the layout is marked before PlaceCaret,
    // which carries out a pending one.
    MarkLayout();
    PlaceCaret();
    Repaint();
}

// Keeps binary, 32 bits and 16 columns from being active together, a row that would need 16 * 32 =
// 512 digits. It works on the check marks, so callers must set those first.
void Dump::BinaryRestrictions()
{
    const unsigned columns16 = ID_COLUMNS_16;
    const unsigned columns8 = ID_COLUMNS_16 - 1;
    // With binary and 32 bits checked, 16 columns is disabled and, if it was checked, replaced by
    // 8. The mark for 16 is then gone, so the second test fails and 32 bits stays enabled.
    if (IsItemChecked(ID_BINARY) && IsItemChecked(ID_32BITS)) {
        EnableItem(columns16, false);
        if (IsItemChecked(columns16)) {
            CheckItem(columns16, false);
            CheckItem(columns8, true);
            ChangeColumns(8);
        }
    } else {
        EnableItem(columns16, true);
    }
    if (IsItemChecked(ID_BINARY) && IsItemChecked(columns16)) {
        CheckItem(ID_32BITS, false);
        EnableItem(ID_32BITS, false);
    } else {
        EnableItem(ID_32BITS, true);
    }
}

// Items shown and hidden.

QMenu* Dump::MenuOf(unsigned id, int& position) const
{
    // The position is computed from the distance between ids and not looked up in the menu, so it
    // can fall outside the list. SetMenuVisible checks for that before inserting.
    if ((id >= ID_BINARY && id <= ID_DECIMAL) || id == ID_SIGNED || id == ID_UNSIGNED) {
        position = static_cast<int>(id) - ID_BINARY;
        return m_menuBase;
    }
    if (id == ID_INTEL || id == ID_MOTOROLA || (id >= ID_8BITS && id <= ID_1BIT)) {
        position = static_cast<int>(id) - ID_8BITS;
        return m_menuFormat;
    }
    if (id >= ID_COLUMNS_1 && id <= ID_COLUMNS_16) {
        position = static_cast<int>(id) - ID_COLUMNS_1;
        return m_menuColumns;
    }
    position = IsEditItem(id) && id != ID_EDIT_UNDO ? static_cast<int>(id) - ID_EDIT_CUT
                                                    : static_cast<int>(id) - ID_ASCII;
    return m_menuContexte;
}

// Hiding deletes the action and showing builds a new one from the current settings, so no pointer
// to an item may be kept across this call. Asking for the state an item already has changes
// nothing. Showing needs menus built by DessineMenu.
void Dump::SetMenuVisible(unsigned id, bool visible)
{
    QAction* existing = FindMenuItem(id);
    if (!visible) {
        if (existing) {
            // Removing an action from a menu that does not hold it has no effect, so the owner
            // need not be found first.
            for (QMenu* menu : {m_menuContexte, m_menuBase, m_menuFormat, m_menuColumns})
                menu->removeAction(existing);
            delete existing;
        }
        return;
    }
    if (existing)
        return;
    int position = 0;
    QMenu* menu = MenuOf(id, position);
    QAction* action = AddItem(menu, id, SettingChecked(id));
    const QList<QAction*> actions = menu->actions();
    if (position < 0 || position >= actions.size())
        menu->addAction(action);
    else
        menu->insertAction(actions.at(position), action);
}

// The format at the time of the call decides: in the 1-bit format ID_1BIT alone stays of the
// range, otherwise everything in it except ID_1BIT. Switching the mode off brings the whole range
// back.
void Dump::SetExclusiveMode(bool exclusive)
{
    m_bExclusive = exclusive ? 1 : 0;
    const bool oneBit = m_nFormat == FORMAT_1_BIT;
    for (unsigned id = ID_HEXA; id <= ID_ONE_BY_ONE; ++id) {
        if (!exclusive)
            SetMenuVisible(id, true);
        else
            SetMenuVisible(id, id == ID_1BIT ? oneBit : !oneBit);
    }
}

// Finds the separator through the item directly before it, so that item must still be in the
// context menu when this is called.
void Dump::RemoveSeparatorAfter(unsigned id)
{
    const QList<QAction*> actions = m_menuContexte->actions();
    for (int i = 0; i + 1 < actions.size(); ++i) {
        if (ItemId(actions.at(i)) == id && !actions.at(i)->menu() && actions.at(i + 1)->isSeparator()) {
            m_menuContexte->removeAction(actions.at(i + 1));
            delete actions.at(i + 1);
            // The list is a copy that still holds the deleted pointer, so the loop must not go on.
            return;
        }
    }
}

void Dump::RemoveAllItems()
{
    for (unsigned id = ID_BINARY; id <= ID_UNSIGNED; ++id)
        SetMenuVisible(id, false);
    // Works because the select-all item is still present at this point.
    RemoveSeparatorAfter(ID_EDIT_SELECT_ALL);
    // Takes out only the entries that open the submenus; the submenus live on and can still be
    // searched.
    for (QMenu* submenu : {m_menuBase, m_menuFormat, m_menuColumns})
        m_menuContexte->removeAction(submenu->menuAction());
}

void Dump::RemoveClipboardItems()
{
    // The separators have to go first: once the items are deleted, nothing is left to find them
    // by.
    for (unsigned id : {ID_EDIT_UNDO, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL})
        RemoveSeparatorAfter(id);
    for (unsigned id :
         {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_SELECT_ALL})
        SetMenuVisible(id, false);
}
