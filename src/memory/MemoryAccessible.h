#pragma once

#include <QAccessibleInterface>

// The memory view's part of the program's accessible factory: the picture pane.
QAccessibleInterface* MemoryAccessibleFactory(const QString& key, QObject* object);
