#pragma once
// A banded report laid out one page at a time, for lists of any length: the
// lines are counted without making their texts, and a page is laid out when
// it is asked for (shown, printed, saved) and then belongs to the caller.
// Nothing of a page is kept, so memory does not grow with the pages laid
// out.
//
// The bands have fixed heights, so the lines a page takes follow from the
// page's place alone: the first page holds `first` lines under the title,
// every later page `later`, each at least one (as GenerateReport breaks
// them). Once the report is counted, page k is the page GenerateReport makes
// as its page k.
//
// Counting goes in steps (CountSome), so that a window can show the first
// pages of a long list before it is counted to the end: a page is counted
// as far as it needs when it is asked for, and until the whole report is
// counted PageCount() says how many pages are known and a text showing the
// number of lines (BandText::LineCount) is empty. Printing or saving counts
// everything first (CountAll).
//
// A page is found through the report's bookmarks (BandedReport::GetBookmark,
// GotoBookmark), one kept per page. A report without them is counted whole
// at once and read from its first line again when a page before the last
// one laid out is asked for, so that pages in order (printing) cost one pass
// still.
#include "reports/engine/bandedreport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;

namespace kelbrin {

class ReportPages {
public:
    // The report's data source (NeedData and the rest) must not be used by
    // anyone else while this lives.
    ReportPages(std::shared_ptr<const BandedReport> report, QSizeF printable);

    const QString& Title() const { return report_->title; }
    QSizeF PrintableSize() const { return printable_; }
    // Lines on the first page and on each later page (at most).
    LinesPerPage PageLines() const { return perPage_; }

    // Counts up to `lines` more lines; true once the report is counted.
    bool CountSome(std::int64_t lines);
    void CountAll();
    bool Counted() const { return counted_; }
    // The lines and pages counted so far: all of them once Counted(); at
    // least one page.
    std::int64_t LineCount() const { return lineCount_; }
    int PageCount() const;
    // Whether there is a page of that index (0-based), counted as far as it
    // takes to know.
    bool HasPage(int index);

    // Page `index` (0-based), counted as far as it needs (and a line more,
    // so that it is known whether a page follows); an empty page (nothing on
    // it) where the report has no such page.
    ReportPage Page(int index);
    // Every page, counted first: GenerateReport's model made page by page
    // (for small reports and for tests; a long list is better painted page
    // by page).
    PageModel AllPages();

    // A page holds at most this many lines, however thin its detail band (a
    // band of no height puts every line on the first page).
    static constexpr int kMaxLinesPerPage = 1 << 20;

private:
    std::int64_t firstLineOf(int page) const;
    int linesOn(int page) const;
    // Counts until `lines` are counted or the report ends.
    void countTo(std::int64_t lines);
    // Puts the row cursor before the first line of `page`.
    void seekPage(int page);

    std::shared_ptr<const BandedReport> report_;
    QSizeF printable_;
    LinesPerPage perPage_;
    double footerTop_ = 0;
    bool canSeek_ = false;
    // The counting pass: lines counted, the line the next page starts at,
    // and where its cursor stood when a page was laid out meanwhile.
    std::int64_t lineCount_ = 0;
    std::int64_t nextPageStart_ = 0;
    bool counted_ = false;
    std::int64_t countBookmark_ = 0;
    bool cursorAtCount_ = true;
    std::vector<std::int64_t> bookmarks_; // before each page's first line (with bookmarks)
    int cursorPage_ = -1;                 // the page the cursor stands at the start of; -1: unknown
    std::vector<QString> scratch_;        // the fields of a line passed over without SkipData
};

// Paints the pages in the given order (0-based indices, a page may come more
// than once) onto a paged device (printer, PDF writer), each laid out when
// its sheet comes; progress(i, count) counts the sheets and may stop the
// output by returning false. False when the device could not be painted on
// or output was stopped. The report is counted first.
bool RenderPageSequence(QPagedPaintDevice& device, ReportPages& pages, const std::vector<int>& sequence,
                        const std::function<bool(int sheet, int count)>& progress = {});

} // namespace kelbrin
