// The tab control component: a small module the sound settings dialog loads from the
// file "tabctl32.ocx" in the system folder, so the file's presence means what it says.
#include <QTabWidget>

extern "C" Q_DECL_EXPORT QTabWidget* pastrel_create_tab_control(QWidget* parent)
{
    return new QTabWidget(parent);
}
