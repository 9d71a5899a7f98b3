/*
 * Shows a modal font dialog built from Qt widgets and returns the chosen font fields, or nothing
 * when it is dismissed. The window fills its controls from the request, and then each edit or list
 * choice keeps its partner control in step and redraws the sample. The sample and the final result
 * both come from fields(), which reads the controls over the request's font. Validation waits for
 * OK: accept() refuses an unknown family or a size out of range, and showFont displays the reason.
 */
#include "print/QtFontDialog.h"

#include "platform/ColorRef.h"
#include "platform/HelpEngine.h"
#include "platform/PlatformError.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Red sits in the lowest byte: rgb(128, 0, 0) is 0x000080 and rgb(0, 0, 255) is 0xFF0000. The top
// byte stays zero.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// The order is a code: the row is 2 for bold plus 1 for italic. The constructor and fields() both
// count on it, so reordering the names would change the style chosen.
const char16_t* const kStyles[] = {u"標準", u"斜体", u"太字", u"太字 斜体"};
const double kSizes[] = {8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr double kMaxSize = 1638;

// The 'g' form drops trailing zeros, giving "12" and "10.5". The list and the preset edit text
// both use it, which lets sizeTyped match them exactly.
QString sizeText(double s)
{
    return QString::number(s, 'g', 6);
}

QIcon swatch(const QColor& c)
{
    QPixmap pm(24, 12);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::gray);
    // A one-pixel outline reaches one pixel past the given width and height, so 23 by 11 frames
    // the whole 24 by 12 picture.
    p.drawRect(0, 0, 23, 11);
    return QIcon(pm);
}

// The first match regardless of case, or -1. It serves both to drop duplicates and to check what
// the user typed.
int findFamily(const QStringList& families, const QString& name)
{
    for (int i = 0; i < families.size(); ++i) {
        if (families[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

const std::array<NamedColor, 16>& FontDialogColors()
{
    // The constructor finds the preset colour by value, so two entries with one value would make
    // the later one impossible to preset.
    static const std::array<NamedColor, 16> colors{{
        {u"黒", rgb(0, 0, 0)},
        {u"茶", rgb(128, 0, 0)},
        {u"緑", rgb(0, 128, 0)},
        {u"オリーブ", rgb(128, 128, 0)},
        {u"紺", rgb(0, 0, 128)},
        {u"紫", rgb(128, 0, 128)},
        {u"青緑", rgb(0, 128, 128)},
        {u"灰色", rgb(128, 128, 128)},
        {u"銀色", rgb(192, 192, 192)},
        {u"赤", rgb(255, 0, 0)},
        {u"ライム", rgb(0, 255, 0)},
        {u"黄", rgb(255, 255, 0)},
        {u"青", rgb(0, 0, 255)},
        {u"赤紫", rgb(255, 0, 255)},
        {u"水色", rgb(0, 255, 255)},
        {u"白", rgb(255, 255, 255)},
    }};
    return colors;
}

// Lists installed families once each, sorted without regard to case. A name in alsoNames that is
// not installed is added only when one of its substitutes is, so a font that works through
// substitution can still be chosen.
QStringList FontFamilies(FontList list, const QStringList& alsoNames)
{
    QStringList out;
    for (const QString& f : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(f))
            continue;
        // Printing goes through PDF, which embeds outline fonts only.
        if (list == FontList::Printer && !QFontDatabase::isScalable(f))
            continue;
        // A family that several foundries make comes as "Name [foundry]" once per foundry:
        // the user chooses the family, and the name alone finds it.
        const qsizetype bracket = f.indexOf(QLatin1String(" ["));
        // "Gothic [Maker]" becomes "Gothic"; a name without the closing bracket at its end stays
        // whole.
        const QString name = bracket > 0 && f.endsWith(u']') ? f.left(bracket) : f;
        if (findFamily(out, name) < 0)
            out << name;
    }
    // A snapshot of the installed names: substitutes are checked against this, so one alias added
    // below cannot justify another.
    const QStringList real = out;
    for (const QString& name : alsoNames) {
        if (findFamily(out, name) >= 0)
            continue;
        for (const QString& s : QFont::substitutes(name)) {
            if (findFamily(real, s) >= 0) {
                out << name;
                break;
            }
        }
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

FontDialogWindow::FontDialogWindow(const FontDialogRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      request_(request), families_(FontFamilies(request.list, {request.font.name}))
{
    setWindowTitle(QStringLiteral(u"フォントの指定"));
    auto* grid = new QGridLayout(this);

    auto* familyLabel = new QLabel(QStringLiteral(u"フォント名(&F):"), this);
    familyEdit_ = new QLineEdit(this);
    familyEdit_->setObjectName(QStringLiteral("familyEdit"));
    familyList_ = new QListWidget(this);
    familyList_->setObjectName(QStringLiteral("familyList"));
    familyList_->addItems(families_);
    familyLabel->setBuddy(familyEdit_);

    auto* styleLabel = new QLabel(QStringLiteral(u"スタイル(&Y):"), this);
    styleList_ = new QListWidget(this);
    styleList_->setObjectName(QStringLiteral("styleList"));
    for (const char16_t* s : kStyles)
        styleList_->addItem(QString::fromUtf16(s));
    styleLabel->setBuddy(styleList_);

    auto* sizeLabel = new QLabel(QStringLiteral(u"サイズ(&S):"), this);
    sizeEdit_ = new QLineEdit(this);
    sizeEdit_->setObjectName(QStringLiteral("sizeEdit"));
    sizeList_ = new QListWidget(this);
    sizeList_->setObjectName(QStringLiteral("sizeList"));
    for (double s : kSizes)
        sizeList_->addItem(sizeText(s));
    sizeLabel->setBuddy(sizeEdit_);

    grid->addWidget(familyLabel, 0, 0);
    grid->addWidget(familyEdit_, 1, 0);
    grid->addWidget(familyList_, 2, 0);
    grid->addWidget(styleLabel, 0, 1);
    grid->addWidget(styleList_, 2, 1);
    grid->addWidget(sizeLabel, 0, 2);
    grid->addWidget(sizeEdit_, 1, 2);
    grid->addWidget(sizeList_, 2, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);

    effects_ = new QGroupBox(QStringLiteral(u"文字飾り"), this);
    auto* ev = new QVBoxLayout(effects_);
    strikeout_ = new QCheckBox(QStringLiteral(u"取り消し線(&K)"), effects_);
    strikeout_->setObjectName(QStringLiteral("strikeoutBox"));
    underline_ = new QCheckBox(QStringLiteral(u"下線(&U)"), effects_);
    underline_->setObjectName(QStringLiteral("underlineBox"));
    auto* colorLabel = new QLabel(QStringLiteral(u"色(&C):"), effects_);
    color_ = new QComboBox(effects_);
    color_->setObjectName(QStringLiteral("colorBox"));
    colorLabel->setBuddy(color_);
    // The colour value travels as the item's data. fields() reads it back as uint32_t, so the
    // stored type must stay the same.
    for (const NamedColor& c : FontDialogColors())
        color_->addItem(swatch(colorFromRef(c.value)), QString::fromUtf16(c.name), QVariant::fromValue(c.value));
    ev->addWidget(strikeout_);
    ev->addWidget(underline_);
    ev->addWidget(colorLabel);
    ev->addWidget(color_);
    ev->addStretch();
    grid->addWidget(effects_, 3, 0);
    // Hidden rather than left out: the controls still exist and are preset, but fields() then
    // ignores them and keeps the request's values.
    effects_->setVisible(request.effects);

    auto* sampleGroup = new QGroupBox(QStringLiteral(u"サンプル"), this);
    auto* sv = new QVBoxLayout(sampleGroup);
    sample_ = new QLabel(QStringLiteral(u"AaBbYyZz あぁアァ亜宇"), sampleGroup);
    sample_->setObjectName(QStringLiteral("sample"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(220, 60);
    // A label normally paints no background of its own; without this the white set below would not
    // show.
    sample_->setAutoFillBackground(true);
    {
        QPalette p = sample_->palette();
        p.setColor(QPalette::Window, Qt::white);
        sample_->setPalette(p);
    }
    sv->addWidget(sample_);
    grid->addWidget(sampleGroup, 3, 1, 1, 2);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral(u"キャンセル"));
    // accept() is virtual, so OK runs the checks in FontDialogWindow::accept before the dialog
    // closes.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A context of 0 means no help: there is no button here, and F1 is left to QDialog.
    if (request.helpContext) {
        QPushButton* help = box->addButton(QStringLiteral(u"ヘルプ(&H)"), QDialogButtonBox::HelpRole);
        help->setObjectName(QStringLiteral("helpButton"));
        connect(help, &QPushButton::clicked, this, &FontDialogWindow::helpRequested);
    }
    grid->addWidget(box, 0, 3, 4, 1);

    // Preset from the request.
    const FontFields& f = request.font;
    familyEdit_->setText(f.name);
    // Setting the text from code does not emit textEdited, so the matching list row has to be
    // selected by hand; the same goes for the size.
    familyTyped(f.name);
    // Bold and italic together give row 3, bold alone 2, italic alone 1.
    styleList_->setCurrentRow((f.bold ? 2 : 0) + (f.italic ? 1 : 0));
    sizeEdit_->setText(sizeText(f.size));
    sizeTyped(sizeEdit_->text());
    strikeout_->setChecked(f.strikethru);
    underline_->setChecked(f.underline);
    int ci = color_->findData(QVariant::fromValue(f.color));
    if (ci < 0) {
        // A colour not among the 16 (such as the system's text colour) is kept as it came.
        color_->addItem(swatch(colorFromRef(f.color)), QStringLiteral(u"カスタム"), QVariant::fromValue(f.color));
        ci = color_->count() - 1;
    }
    color_->setCurrentIndex(ci);

    // Connected only after the presets, so filling the controls sets off none of these handlers.
    // textEdited fires for the user's typing alone, so a list handler that writes into the edit
    // does not come back through familyTyped.
    connect(familyEdit_, &QLineEdit::textEdited, this, &FontDialogWindow::familyTyped);
    connect(familyList_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
        // The text is empty when the list has no current item; what the user typed is then left
        // alone.
        if (!t.isEmpty() && familyEdit_->text() != t)
            familyEdit_->setText(t);
        updateSample();
    });
    connect(sizeEdit_, &QLineEdit::textEdited, this, &FontDialogWindow::sizeTyped);
    connect(sizeList_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
        if (!t.isEmpty() && sizeEdit_->text() != t)
            sizeEdit_->setText(t);
        updateSample();
    });
    connect(styleList_, &QListWidget::currentRowChanged, this, &FontDialogWindow::updateSample);
    connect(strikeout_, &QCheckBox::toggled, this, &FontDialogWindow::updateSample);
    connect(underline_, &QCheckBox::toggled, this, &FontDialogWindow::updateSample);
    connect(color_, &QComboBox::currentIndexChanged, this, &FontDialogWindow::updateSample);
    updateSample();
    familyEdit_->setFocus();
}

// Follows typing in the edit by selecting the family of that name, or none while the name is
// incomplete.
void FontDialogWindow::familyTyped(const QString& text)
{
    const int i = findFamily(families_, text);
    // Without the blocker the list's handler would write its own spelling back into the edit in
    // mid-typing, turning "arial" into "Arial".
    const QSignalBlocker b(familyList_);
    if (i >= 0)
        familyList_->setCurrentRow(i);
    else
        familyList_->clearSelection();
    if (i >= 0)
        familyList_->scrollToItem(familyList_->item(i));
    updateSample();
}

void FontDialogWindow::sizeTyped(const QString& text)
{
    const QSignalBlocker b(sizeList_);
    // Compares text, not numbers: "10.50" selects nothing in the list, though fields() still reads
    // it as 10.5.
    const auto items = sizeList_->findItems(text, Qt::MatchExactly);
    if (!items.isEmpty())
        sizeList_->setCurrentItem(items.first());
    else
        sizeList_->clearSelection();
    updateSample();
}

// Starts from the request's font and replaces only what the controls can supply, so it gives a
// usable answer even while an entry is half typed.
FontFields FontDialogWindow::fields() const
{
    FontFields f = request_.font;
    const int i = findFamily(families_, familyEdit_->text().trimmed());
    // A known family is returned in the list's spelling, an unknown one as typed. The latter
    // reaches only the sample, since accept() refuses it.
    f.name = i >= 0 ? families_[i] : familyEdit_->text().trimmed();
    bool ok = false;
    const double size = sizeEdit_->text().trimmed().toDouble(&ok);
    // An unreadable or non-positive size keeps the request's size; the upper limit is checked in
    // accept().
    if (ok && size > 0)
        f.size = size;
    const int style = styleList_->currentRow();
    // With no row current, bold and italic stay as requested. Otherwise row 3 gives bold (3 >= 2)
    // and italic (3 % 2 == 1).
    if (style >= 0) {
        f.bold = style >= 2;
        f.italic = style % 2 == 1;
    }
    if (request_.effects) {
        f.strikethru = strikeout_->isChecked();
        f.underline = underline_->isChecked();
        f.color = color_->currentData().value<uint32_t>();
    }
    return f;
}

void FontDialogWindow::updateSample()
{
    const FontFields f = fields();
    QFont font(f.name);
    // Only the sample is limited: a size of 200 is drawn at 72 and still returned as 200.
    font.setPointSizeF(std::clamp(f.size, 1.0, 72.0)); // the sample keeps to its box
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setStrikeOut(f.strikethru);
    font.setUnderline(f.underline);
    sample_->setFont(font);
    QPalette p = sample_->palette();
    // Values made by rgb() never have the top bit set. One that does is drawn black here, while
    // the value itself is returned unchanged.
    p.setColor(QPalette::WindowText, (f.color & 0x80000000u) ? QColor(Qt::black) : colorFromRef(f.color));
    sample_->setPalette(p);
}

void FontDialogWindow::keyPressEvent(QKeyEvent* e)
{
    // F1 from any control: none of them takes it for itself.
    if (e->key() == Qt::Key_F1 && request_.helpContext) {
        emit helpRequested();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Closes the dialog only when both entries are valid. Otherwise it emits refused with the reason,
// puts the focus on the entry at fault and stays open.
void FontDialogWindow::accept()
{
    if (findFamily(families_, familyEdit_->text().trimmed()) < 0) {
        emit refused(QStringLiteral(u"そのフォント名はありません。一覧から選んで下さい。"));
        familyEdit_->setFocus();
        return;
    }
    bool ok = false;
    const double size = sizeEdit_->text().trimmed().toDouble(&ok);
    // Written as a negated range so that "nan", which parses as a number but fails every
    // comparison, is refused too. 1 and 1638 themselves pass.
    if (!ok || !(size >= 1 && size <= kMaxSize)) {
        emit refused(QStringLiteral(u"サイズは 1 から %1 までの数値で指定して下さい。").arg(kMaxSize));
        sizeEdit_->setFocus();
        return;
    }
    QDialog::accept();
}

// Blocks until the dialog closes. The window is on the stack, so the handlers' reference to
// request stays valid for as long as they can run.
std::optional<FontFields> QtFontDialog::showFont(const FontDialogRequest& request)
{
    FontDialogWindow dlg(request, QApplication::activeWindow());
    QObject::connect(&dlg, &FontDialogWindow::helpRequested, &dlg, [this, &request] {
        // Caught inside the handler, because an exception must not travel out through Qt's signal
        // delivery and event loop. The font dialog stays open after the message.
        try {
            help_.showContext(request.helpContext);
        } catch (const PlatformError& e) {
            ui_.message(e.text(), MsgIcon::None, MsgButtons::Ok);
        }
    });
    QObject::connect(&dlg, &FontDialogWindow::refused, &dlg,
                     [this](const QString& text) { ui_.message(text, MsgIcon::Exclamation, MsgButtons::Ok); });
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read after exec() but before dlg is destroyed, as the values live in its controls.
    return dlg.fields();
}
