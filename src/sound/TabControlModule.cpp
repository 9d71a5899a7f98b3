#include "sound/TabControlModule.h"

#include "platform/PlatformError.h"

#include <QLibrary>

namespace {
using CreateTabControl = QTabWidget* (*)(QWidget*);
constexpr char kEntryPoint[] = "pastrel_create_tab_control";
} // namespace

TabControlFactory LoadTabControl(const QString& path)
{
    // QLibrary leaves the module loaded when it goes; nothing here unloads it.
    QLibrary module(path);
    if (!module.load())
        throw PlatformError(module.errorString());
    const auto create = reinterpret_cast<CreateTabControl>(module.resolve(kEntryPoint));
    if (!create)
        throw PlatformError(module.errorString());
    return [create](QWidget* parent) { return create(parent); };
}
