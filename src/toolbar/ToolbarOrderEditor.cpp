#include "toolbar/ToolbarOrderEditor.h"

#include <utility>

namespace {
bool isButton(int16_t e) { return e >= 0 && e < kItemCount; }

// A stored order may hold numbers that name nothing (the layout skips them). Listing them
// would need a line without a name, so the working order drops them; the toolbar looks the
// same either way. Everything from the first 99 on is kept as it was.
ToolbarOrder withoutStrayEntries(const ToolbarOrder& order)
{
    ToolbarOrder out;
    out.fill(kOrderEnd);
    int j = 0;
    for (int p = 0; p < kToolbarOrderSize; ++p) {
        const int16_t e = order[p];
        if (e == kOrderEnd) {
            for (int q = p; q < kToolbarOrderSize; ++q)
                out[j++] = order[q];
            break;
        }
        if (isButton(e) || e == kOrderSeparator)
            out[j++] = e;
    }
    return out;
}
} // namespace

ToolbarOrderEditor::ToolbarOrderEditor(const ToolbarOrder& order, const std::array<QString, kItemCount>& names)
    : names_(names), order_(withoutStrayEntries(order))
{
    std::array<bool, kItemCount> shown{};
    for (const int16_t e : order_) {
        if (e == kOrderEnd)
            break;
        shown_ << lineFor(e);
        if (isButton(e))
            shown[e] = true;
    }
    for (int i = 0; i < kItemCount; ++i) {
        if (!shown[i]) {
            hidden_ << names_[i];
            hiddenItems_ << i;
        }
    }
}

QString ToolbarOrderEditor::lineFor(int16_t entry) const
{
    return isButton(entry) ? names_[entry] : QString::fromUtf16(kSeparatorLine);
}

void ToolbarOrderEditor::shiftDownFrom(int place)
{
    for (int p = kToolbarOrderSize - 1; p > place; --p)
        order_[p] = order_[p - 1];
}

bool ToolbarOrderEditor::hide()
{
    const int k = k_;
    if (k < 0 || k > kMaxShownLines - 2)
        return false;
    const int16_t entry = order_[k];
    for (int p = k; p < kToolbarOrderSize - 1; ++p)
        order_[p] = order_[p + 1];
    // The last place is behind the end in every order of at most 60 buttons; in an order
    // of 61 without an end, this gives it one instead of a clipboard button from nowhere.
    order_[kToolbarOrderSize - 1] = kOrderEnd;

    if (isButton(entry)) {
        if (r_ == -1) {
            hidden_ << names_[entry];
            hiddenItems_ << entry;
        } else {
            hidden_.insert(r_, names_[entry]);
            hiddenItems_.insert(r_, entry);
            ++r_; // the selection stays on its line
        }
    }
    shown_.removeAt(k);
    k_ = k < shownCount() ? k : -1;
    changed_ = true;
    return true;
}

bool ToolbarOrderEditor::show()
{
    const int n = shownCount();
    const int r = r_;
    if (r == -1 || n >= kMaxShownLines)
        return false;
    const int item = hiddenItems_[r];
    if (k_ == -1) {
        order_[n] = int16_t(item);
        order_[n + 1] = kOrderEnd;
        shown_ << names_[item];
    } else {
        shiftDownFrom(k_);
        order_[k_] = int16_t(item);
        shown_.insert(k_, names_[item]);
        ++k_; // the selection stays on its line
    }
    hidden_.removeAt(r);
    hiddenItems_.removeAt(r);
    r_ = r < int(hidden_.size()) ? r : -1;
    changed_ = true;
    return true;
}

bool ToolbarOrderEditor::insertSeparator()
{
    if (k_ == -1 || shownCount() >= kMaxShownLines)
        return false;
    shiftDownFrom(k_);
    order_[k_] = kOrderSeparator;
    shown_.insert(k_, QString::fromUtf16(kSeparatorLine));
    ++k_; // so repeated use stacks separators before the same line
    changed_ = true;
    return true;
}

bool ToolbarOrderEditor::moveUp()
{
    const int k = k_;
    if (k < 1 || k > kMaxShownLines - 1)
        return false;
    std::swap(order_[k - 1], order_[k]);
    shown_.swapItemsAt(k - 1, k);
    k_ = k - 1;
    changed_ = true;
    return true;
}

bool ToolbarOrderEditor::moveDown()
{
    const int k = k_;
    if (k < 0 || k > kMaxShownLines - 2 || k >= shownCount() - 1)
        return false;
    std::swap(order_[k], order_[k + 1]);
    shown_.swapItemsAt(k, k + 1);
    k_ = k + 1;
    changed_ = true;
    return true;
}
