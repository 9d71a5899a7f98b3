#pragma once

#include "app/Command.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

// One line of the menu tree, in the order the menus show it. depth 0 is a menu title,
// 1 an entry of a title, 2 an entry of a submenu (under the nearest submenu above it).
struct MenuEntry {
    enum class Kind { Title, Submenu, Command, Toggle, Separator };
    Kind kind;
    int depth;
    QString name;    // the object name, as the program's menus are named
    QString caption;
    Command command{CommandId::Exit};
    QKeySequence key;
    bool clearsHint = false; // the hint line is emptied before the command runs
    bool checkable = false;  // its check mark follows the program state
    QString hint;            // titles: what the hint line says while the menu opens
};

// The whole menu tree of the main window.
const QList<MenuEntry>& MenuTable();
// The entry that runs a command; null for none.
const MenuEntry* MenuEntryFor(Command command);
// The command of toolbar button 12..20; none for the other buttons.
std::optional<Command> CommandForButton(int item);
