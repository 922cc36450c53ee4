#include "masters/editorskeleton.h"

#include "controls/buttons.h"
#include "controls/editex.h"
#include "controls/strcolgridview.h"
#include "controls/sizableform.h"
#include "foundation/sjis.h"
#include "platform/messages.h"

namespace kelbrin {

TStrColGridView* NewRecordList(QWidget* form, const char* name, int columns, int rows,
                               std::initializer_list<QString> titles, const std::vector<std::string>& rowTitles,
                               std::function<void(int row)> selectRow)
{
    auto* view = new TStrColGridView(form);
    view->setObjectName(QString::fromLatin1(name));
    TStrColGrid& g = view->model();
    g.SetColCount(columns);
    g.SetRowCount(rows);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    std::vector<std::string> texts;
    for (const QString& t : titles)
        texts.push_back(sjis::fromUnicode(t));
    texts.resize(std::size_t(columns));
    g.SetColTitles(texts);
    if (!rowTitles.empty())
        g.SetRowTitles(rowTitles);
    g.ApplyTitles();
    g.SetOptions((g.Options() | goRowSelect) & ~(goEditing | goAlwaysShowEditor | goRangeSelect));
    view->setAlwaysShowSelection(true);
    view->setFocusPolicy(Qt::ClickFocus);
    g.OnSelectCell = [selectRow = std::move(selectRow)](TStrColGrid& grid, int, int row, bool&) {
        if (row != grid.Row())
            selectRow(row);
    };
    return view;
}

NavigationButtons NewNavigationButtons(QWidget* form, int x, int y, int width, int step, NavigationHandlers handlers)
{
    NavigationButtons b;
    auto button = [&](TColorBitBtn*& out, const char* name, const QString& caption, int n) {
        out = NewColorBitBtn(form, name, caption);
        place(out, x + n * step, y, width, 32);
    };
    button(b.First, "FirstBitBtn", QStringLiteral("先頭(&F)"), 0);
    button(b.Prior, "PriorBitBtn", QStringLiteral("前(&B)"), 1);
    button(b.Next, "NextBitBtn", QStringLiteral("次(&N)"), 2);
    button(b.Last, "LastBitBtn", QStringLiteral("最終(&L)"), 3);
    b.Prior->setAllowTimer(true);
    b.Next->setAllowTimer(true);
    ConnectCommand(b.First, std::move(handlers.first));
    // A held button moves on without taking the focus from itself.
    ConnectCommand(b.Prior, [button = b.Prior, prior = std::move(handlers.prior)] { prior(!button->repeating()); });
    ConnectCommand(b.Next, [button = b.Next, next = std::move(handlers.next)] { next(!button->repeating()); });
    ConnectCommand(b.Last, std::move(handlers.last));
    b.Prior->OnRepeatExpired = [focus = handlers.focusFields](QObject*) { focus(); };
    b.Next->OnRepeatExpired = [focus = std::move(handlers.focusFields)](QObject*) { focus(); };
    return b;
}

void SetNavigation(const NavigationButtons& buttons, bool first, bool prior, bool next, bool last)
{
    const std::pair<TColorBitBtn*, bool> states[] = {
        {buttons.First, first}, {buttons.Prior, prior}, {buttons.Next, next}, {buttons.Last, last}};
    for (const auto& [button, on] : states)
        if (on)
            button->setEnabled(true);
    for (const auto& [button, on] : states)
        if (!on)
            button->setEnabled(false);
}

void FocusNextButtonOr(TColorBitBtn* next, QWidget* firstField)
{
    if (next->isEnabled())
        next->setFocus(Qt::TabFocusReason);
    else
        firstField->setFocus(Qt::TabFocusReason);
}

PlacedBankFields PlaceBankFields(QWidget* panel, int y, const BankColumns& columns, const MakeInputEdit& makeEdit,
                                 int listX, int listY, std::function<void()> changed, std::function<void()> listClicked)
{
    PlacedBankFields placed;
    BankFields& f = placed.fields;
    PlaceCaption(panel, QStringLiteral("銀行名"), 8, y + 2, 92);
    f.Bank = makeEdit("BankEdit", columns.Bank, 15, QString());
    place(f.Bank, 100, y, 150, 26);
    PlaceCaption(panel, QStringLiteral("銀行ｺｰﾄﾞ"), 266, y + 2, 76);
    f.BankCode = makeEdit("BankCodeEdit", columns.BankCode, 4, QStringLiteral("数字４桁"));
    f.BankCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    place(f.BankCode, 342, y, 56, 26);

    placed.list = NewColorBitBtn(panel, "BankCodeBitBtn", QStringLiteral("一覧(&V)…"),
                                 QStringLiteral("登録済みの銀行ｺｰﾄﾞ・支店ｺｰﾄﾞから選択します"));
    placed.list->setFocusPolicy(Qt::ClickFocus);
    place(placed.list, listX, listY, 100, 30);
    ConnectCommand(placed.list, std::move(listClicked));

    PlaceCaption(panel, QStringLiteral("支店名"), 8, y + 34, 92);
    f.Shiten = makeEdit("ShitenEdit", columns.Shiten, 15, QString());
    place(f.Shiten, 100, y + 32, 150, 26);
    PlaceCaption(panel, QStringLiteral("支店ｺｰﾄﾞ"), 266, y + 34, 76);
    f.ShitenCode = makeEdit("ShitenCodeEdit", columns.ShitenCode, 3, QStringLiteral("数字３桁"));
    f.ShitenCode->setAttribute(Qt::WA_InputMethodEnabled, false);
    place(f.ShitenCode, 342, y + 32, 46, 26);

    for (TEditEx* e : {f.Bank, f.Shiten}) {
        e->setKanaKey(true);
        e->setBankCharacters(true);
    }
    for (TEditEx* e : {f.Bank, f.BankCode, f.Shiten, f.ShitenCode})
        e->OnDataChange = [changed](QObject*) { changed(); };
    return placed;
}

void BankLearning::Learn(const BankFields& fields)
{
    if (!changed_)
        return;
    LearnBankCode(table_, fields);
    changed_ = false;
}

bool CloseUnlessModified(QWidget* window, const std::function<bool()>& modified, const QString& warning)
{
    // A field typed into and not yet left counts as a change.
    CommitFocusedEntry(window);
    if (!modified())
        return true;
    Messages::warning(window, warning);
    return false;
}

} // namespace kelbrin
