/*
 * Installs the toolbar and memory factories, through which Qt obtains those widgets' accessible
 * interfaces.
 */
#include "app/Accessibility.h"

#include "memory/MemoryAccessible.h"
#include "toolbar/ToolbarAccessible.h"

#include <QAccessible>

void installAccessibleFactories()
{
    QAccessible::installFactory(&ToolbarAccessibleFactory);
    QAccessible::installFactory(&MemoryAccessibleFactory);
}
