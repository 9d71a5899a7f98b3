#pragma once

#include <QString>
#include <functional>

class QTabWidget;
class QWidget;

// Makes the tab control of the tabbed sound dialog.
using TabControlFactory = std::function<QTabWidget*(QWidget* parent)>;

// Loads the tab control component from its file. Throws PlatformError with the loader's text
// when the file is no such component. The module stays loaded: its controls may outlive
// any one dialog.
TabControlFactory LoadTabControl(const QString& path);
