/*
 * Maps the classic Japanese font names to families installed on this machine, through Qt's font
 * substitutions. It asks the font database, so the QGuiApplication must exist before the call.
 */
#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {
// Keeps the order of wanted, which is the order of preference. With no match it returns one
// Japanese family, or nothing when there is none.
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
} // namespace

void RegisterFontSubstitutions()
{
    const QStringList gothic = available({QStringLiteral("IPAGothic"), QStringLiteral(u"IPAゴシック"),
                                          QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP"),
                                          QStringLiteral("VL Gothic")});
    const QStringList mincho = available({QStringLiteral("IPAMincho"), QStringLiteral(u"IPA明朝"),
                                          QStringLiteral("IPAexMincho"), QStringLiteral("Noto Serif CJK JP")});
    const QStringList pGothic = available({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(QStringLiteral(u"ＭＳ ゴシック"), gothic);
    QFont::insertSubstitutions(QStringLiteral(u"ＭＳ Ｐゴシック"), pGothic);
    // Since available() has its own fallback, mincho is empty only when no family is listed for
    // Japanese; gothic then stands in, and may be empty too.
    QFont::insertSubstitutions(QStringLiteral(u"ＭＳ 明朝"), mincho.isEmpty() ? gothic : mincho);
    QFont::insertSubstitutions(QStringLiteral("System"), gothic);
}
