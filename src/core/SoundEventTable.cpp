/*
 * Builds a fresh table on each call, indexed by SoundEventIndex; program start and end are silent
 * by default, while the two print events name a sound file.
 */
#include "core/SoundEventTable.h"

SoundEventTable DefaultSoundEvents()
{
    SoundEventTable t;
    t[kProgStart] = {QStringLiteral(u"プログラムの起動"), QStringLiteral("not"), QStringLiteral("ProgStart")};
    t[kProgEnd] = {QStringLiteral(u"プログラムの終了"), QStringLiteral("not"), QStringLiteral("ProgEnd")};
    t[kPrintStop] = {QStringLiteral(u"印刷中止"), QStringLiteral("media/chord.wav"), QStringLiteral("PrintStop")};
    t[kPrintEnd] = {QStringLiteral(u"印刷終了"), QStringLiteral("media/tada.wav"), QStringLiteral("PrintEnd")};
    return t;
}
