#include "reports/engine/reportpages.h"

#include <algorithm>

namespace kelbrin {

namespace {

// The lines a page takes below `top`: the first always, then each one that
// still fits above the footer, added up as GenerateReport adds them.
int linesBelow(double top, double detailHeight, double footerTop)
{
    if (!(detailHeight > 0))
        return ReportPages::kMaxLinesPerPage;
    int n = 1;
    double y = top + detailHeight;
    while (n < ReportPages::kMaxLinesPerPage && BandFits(y, detailHeight, footerTop)) {
        y += detailHeight;
        ++n;
    }
    return n;
}

} // namespace

ReportPages::ReportPages(std::shared_ptr<const BandedReport> report, QSizeF printable)
    : report_(std::move(report)), printable_(printable)
{
    const BandedReport& r = *report_;
    footerTop_ = printable.height() - r.pageFooter.height;
    const double laterTop = r.pageHeader.height + r.columnHeader.height;
    perPage_.first = linesBelow(laterTop + r.titleBand.height, r.detail.height, footerTop_);
    perPage_.later = linesBelow(laterTop, r.detail.height, footerTop_);
    canSeek_ = r.GetBookmark && r.GotoBookmark;
    if (r.BeforePrint)
        r.BeforePrint();
    if (canSeek_)
        countBookmark_ = r.GetBookmark();
    else
        CountAll(); // it could not go on where it stopped once a page is laid out
}

bool ReportPages::CountSome(std::int64_t lines)
{
    countTo(lineCount_ + std::max<std::int64_t>(lines, 0));
    return counted_;
}

void ReportPages::CountAll()
{
    while (!counted_)
        countTo(lineCount_ + (std::int64_t(1) << 20));
}

void ReportPages::countTo(std::int64_t lines)
{
    if (counted_ || lineCount_ >= lines)
        return;
    const BandedReport& r = *report_;
    if (canSeek_ && !cursorAtCount_)
        r.GotoBookmark(countBookmark_);
    cursorAtCount_ = true;
    cursorPage_ = -1;
    while (lineCount_ < lines) {
        const bool pageStart = lineCount_ == nextPageStart_;
        const std::int64_t here = canSeek_ && pageStart ? r.GetBookmark() : 0;
        if (!SkipLine(r, scratch_)) {
            counted_ = true;
            scratch_.clear();
            scratch_.shrink_to_fit();
            break;
        }
        if (pageStart) {
            if (canSeek_)
                bookmarks_.push_back(here);
            nextPageStart_ += lineCount_ == 0 ? perPage_.first : perPage_.later;
        }
        ++lineCount_;
    }
    if (canSeek_)
        countBookmark_ = r.GetBookmark();
}

int ReportPages::PageCount() const
{
    if (lineCount_ <= perPage_.first)
        return 1;
    return 1 + int((lineCount_ - perPage_.first + perPage_.later - 1) / perPage_.later);
}

bool ReportPages::HasPage(int index)
{
    if (index < 0)
        return false;
    // The page is there when its first line is (page 1 always is).
    if (index > 0)
        countTo(firstLineOf(index) + 1);
    return index < PageCount();
}

std::int64_t ReportPages::firstLineOf(int page) const
{
    return page == 0 ? 0 : perPage_.first + std::int64_t(page - 1) * perPage_.later;
}

int ReportPages::linesOn(int page) const
{
    const std::int64_t left = lineCount_ - firstLineOf(page);
    return int(std::clamp<std::int64_t>(left, 0, page == 0 ? perPage_.first : perPage_.later));
}

void ReportPages::seekPage(int page)
{
    const BandedReport& r = *report_;
    cursorAtCount_ = false;
    if (canSeek_) {
        r.GotoBookmark(bookmarks_[size_t(page)]);
    } else if (cursorPage_ != page) {
        // Without bookmarks the lines are read again, from the first one
        // when the page lies behind the cursor.
        std::int64_t line = 0;
        if (cursorPage_ >= 0 && cursorPage_ < page) {
            line = firstLineOf(cursorPage_);
        } else if (r.BeforePrint) {
            r.BeforePrint();
        }
        for (const std::int64_t first = firstLineOf(page); line < first && SkipLine(r, scratch_); ++line) { }
    }
    cursorPage_ = page;
}

ReportPage ReportPages::Page(int index)
{
    const BandedReport& r = *report_;
    ReportPage page;
    if (!HasPage(index))
        return page;
    // Its lines, and whether a page follows.
    countTo(firstLineOf(index + 1) + 1);
    const int number = index + 1;
    const std::int64_t lineCount = counted_ ? lineCount_ : -1;
    PlaceBand(page, r.pageHeader, 0, nullptr, number, lineCount);
    double y = r.pageHeader.height;
    if (index == 0) {
        PlaceBand(page, r.titleBand, y, nullptr, number, lineCount);
        y += r.titleBand.height;
    }
    PlaceBand(page, r.columnHeader, y, nullptr, number, lineCount);
    y += r.columnHeader.height;

    const int lines = linesOn(index);
    if (lines > 0 && r.NeedData) {
        seekPage(index);
        std::vector<QString> values;
        int placed = 0;
        for (; placed < lines; ++placed) {
            values.assign(size_t(std::max(r.detailFieldCount, 0)), QString());
            if (!r.NeedData(values))
                break;
            PlaceBand(page, r.detail, y, &values, number, lineCount);
            y += r.detail.height;
        }
        // The cursor stands before the next page's first line, unless the
        // lines ran out early (the data changed since they were counted).
        cursorPage_ = placed == lines ? index + 1 : -1;
    }
    PlaceBand(page, r.pageFooter, footerTop_, nullptr, number, lineCount);
    return page;
}

PageModel ReportPages::AllPages()
{
    CountAll();
    PageModel model;
    model.title = Title();
    model.printableSize = printable_;
    model.pages.reserve(size_t(PageCount()));
    for (int i = 0; i < PageCount(); ++i)
        model.pages.push_back(Page(i));
    return model;
}

bool RenderPageSequence(QPagedPaintDevice& device, ReportPages& pages, const std::vector<int>& sequence,
                        const std::function<bool(int sheet, int count)>& progress)
{
    pages.CountAll();
    return RenderPageSequence(
        device, pages.PageCount(), [&](int index) { return pages.Page(index); }, sequence, progress);
}

} // namespace kelbrin
