#pragma once

#include "platform/FontDialog.h"

#include <QDialog>
#include <QStringList>
#include <array>

class HelpEngine;
class Ui;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

// The 16 colours the classic font dialog offers, by name; value as stored (red low byte).
struct NamedColor {
    const char16_t* name;
    uint32_t value;
};
const std::array<NamedColor, 16>& FontDialogColors();

// Families a font list offers: those of the screen, or the scalable ones printing can embed;
// and of `alsoNames` those that stand for an offered family as a substitution (the classic
// names the program stores), spelt as given.
QStringList FontFamilies(FontList list, const QStringList& alsoNames = {});

// Our own font dialog: the toolkit's has no colour list.
class FontDialogWindow : public QDialog {
    Q_OBJECT
public:
    FontDialogWindow(const FontDialogRequest& request, QWidget* parent = nullptr);
    // The fields as the user left them.
    FontFields fields() const;

    QLineEdit* familyEdit() const { return familyEdit_; }
    QListWidget* familyList() const { return familyList_; }
    QListWidget* styleList() const { return styleList_; }
    QLineEdit* sizeEdit() const { return sizeEdit_; }
    QListWidget* sizeList() const { return sizeList_; }
    QCheckBox* strikeoutBox() const { return strikeout_; }
    QCheckBox* underlineBox() const { return underline_; }
    QComboBox* colorBox() const { return color_; }
    QGroupBox* effectsGroup() const { return effects_; }
    QLabel* sample() const { return sample_; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

signals:
    void helpRequested();
    // OK with a family that does not exist, or a size that is not a number.
    void refused(const QString& text);

private:
    void updateSample();
    void familyTyped(const QString& text);
    void sizeTyped(const QString& text);

    FontDialogRequest request_;
    QStringList families_;
    QLineEdit* familyEdit_ = nullptr;
    QListWidget* familyList_ = nullptr;
    QListWidget* styleList_ = nullptr;
    QLineEdit* sizeEdit_ = nullptr;
    QListWidget* sizeList_ = nullptr;
    QGroupBox* effects_ = nullptr;
    QCheckBox* strikeout_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* color_ = nullptr;
    QLabel* sample_ = nullptr;
};

class QtFontDialog : public FontDialog {
public:
    QtFontDialog(HelpEngine& help, Ui& ui) : help_(help), ui_(ui) {}
    std::optional<FontFields> showFont(const FontDialogRequest& request) override;

private:
    HelpEngine& help_;
    Ui& ui_;
};
