#include "platform/fontconfig/Fonts.h"

#include "platform/Logging.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace {
QStringList available(const QStringList& wanted)
{
    const QStringList families = QFontDatabase::families();
    QStringList found;
    for (const QString& w : wanted) {
        if (families.contains(w, Qt::CaseInsensitive))
            found << w;
    }
    if (found.isEmpty()) {
        // Any family that can write Japanese.
        const QStringList cjk = QFontDatabase::families(QFontDatabase::Japanese);
        if (!cjk.isEmpty())
            found << cjk.first();
    }
    return found;
}

void substitute(const QString& family, const QStringList& by)
{
    if (by.isEmpty())
        qCWarning(lcFonts).noquote() << "No installed font stands in for" << family << "; Qt's own fallback draws it";
    QFont::insertSubstitutions(family, by);
}
} // namespace

void RegisterFontSubstitutions()
{
    const QStringList gothic = available({QStringLiteral("IPAGothic"), QStringLiteral(u"IPAゴシック"),
                                          QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP"),
                                          QStringLiteral("VL Gothic")});
    const QStringList mincho = available({QStringLiteral("IPAMincho"), QStringLiteral(u"IPA明朝"),
                                          QStringLiteral("IPAexMincho"), QStringLiteral("Noto Serif CJK JP")});
    const QStringList pGothic = available({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    substitute(QStringLiteral(u"ＭＳ ゴシック"), gothic);
    substitute(QStringLiteral(u"ＭＳ Ｐゴシック"), pGothic);
    substitute(QStringLiteral(u"ＭＳ 明朝"), mincho.isEmpty() ? gothic : mincho);
    substitute(QStringLiteral("System"), gothic);
}

QString JapaneseUiFamily()
{
    // The proportional Gothic first, as the Japanese desktop's own dialogs use.
    const QStringList found = available({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                         QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP"),
                                         QStringLiteral("VL PGothic"), QStringLiteral("VL Gothic")});
    return found.isEmpty() ? QString() : found.first();
}

bool JapaneseFontInstalled()
{
    const QString family = JapaneseUiFamily();
    if (family.isEmpty())
        return false;
    // The family's own glyphs: a family named Japanese that lacks them draws boxes all the same.
    const QRawFont raw = QRawFont::fromFont(QFont(family));
    for (char32_t ch : U"ぁアｱ漢字")
        if (ch != 0 && !raw.supportsCharacter(ch))
            return false;
    return true;
}

void UseJapaneseUiFont()
{
    const QString family = JapaneseUiFamily();
    if (family.isEmpty())
        return;
    QFont f = QApplication::font();
    f.setFamilies({family});
    // Without a class name this also drops the per-class fonts a desktop theme may have set
    // (menus, message boxes), so every window uses the one family.
    QApplication::setFont(f);
}

FontConfigurationAhead::FontConfigurationAhead()
{
    // Without a thread to spare, the first font lookup reads the configuration as before.
    try {
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

FontConfigurationAhead::~FontConfigurationAhead() { wait(); }

void FontConfigurationAhead::wait()
{
    if (thread_.joinable())
        thread_.join();
}
