#include "bank/core/resultreader.h"

#include "bank/core/recordformat.h"
#include "controls/gridmodel/strcolgrid.h"
#include "foundation/sjis.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelbrin {
namespace {

bool beginsWithFd(const char* name) { return (name[0] == 'F' || name[0] == 'f') && (name[1] == 'D' || name[1] == 'd'); }

std::string text(RecordField f, std::string_view record) { return std::string(f.of(record)); }

void readHeader(std::string_view r, ResultHeader& h)
{
    h.IraiCode = text(hdr::IraiCode, r);
    h.IraiName = text(hdr::IraiName, r);
    h.Month = text(hdr::Month, r);
    h.Day = text(hdr::Day, r);
    h.Bank = text(hdr::Bank, r);
    h.Shiten = text(hdr::Shiten, r);
    h.Shubetsu = HeaderAccountTypeText(r[hdr::Shubetsu.offset]);
    h.Account = text(hdr::Account, r);
}

// A data cell as a view: into the record, or into the code tables.
std::string_view cellView(std::string_view r, int col, bool answered)
{
    switch (col) {
    case rcCustomNo:
        return dat::CustomNo.of(r);
    case rcAccountName:
        return dat::AccountName.of(r);
    case rcShubetsu:
        return DataAccountTypeText(r[dat::Shubetsu.offset]);
    case rcAccount:
        return dat::Account.of(r);
    case rcSeikyuu:
        return dat::Amount.of(r);
    case rcResult:
        return answered ? ResultShownText(r[dat::Result.offset]) : NoResultText();
    case rcBankCode:
        return dat::BankCode.of(r);
    case rcShitenCode:
        return dat::ShitenCode.of(r);
    case rcBank:
        return dat::Bank.of(r);
    case rcShiten:
        return dat::Shiten.of(r);
    default:
        return {};
    }
}

std::array<std::string, 6> readTrailer(std::string_view r)
{
    return {StripLeadingZeros(trl::Count.of(r)),     text(trl::Amount, r),
            StripLeadingZeros(trl::DoneCount.of(r)), text(trl::DoneAmount, r),
            StripLeadingZeros(trl::FailCount.of(r)), text(trl::FailAmount, r)};
}

bool allZeros(std::string_view t) { return !t.empty() && t.find_first_not_of('0') == std::string_view::npos; }

// A group the bank has not answered: the request file as the company wrote it.
bool answeredGroup(const ResultFile& f, const ResultGroup& g)
{
    if (g.rowCount == 0 || !g.totals)
        return true;
    const std::array<std::string, 6>& t = *g.totals;
    if (!allZeros(t[2]) || !allZeros(t[3]) || !allZeros(t[4]) || !allZeros(t[5]))
        return true;
    for (std::size_t i = g.firstRow; i < g.firstRow + g.rowCount; ++i)
        if (f.Failed(i))
            return true;
    return false;
}

// Takes the records one by one; false once reading is over (the end
// record, damage, a first record that is no header, or anything but a
// further header after a trailer).
class Decoder {
public:
    explicit Decoder(ResultFile& out) : out_(out) { }

    // The record (from 0) found damaged.
    std::size_t Visited() const { return visited_; }

    bool record(const ResultRecord& rec)
    {
        ++visited_;
        if (rec.fit == ResultRecord::Overlong) {
            out_.problem = ResultProblem::OtherEncoding;
            out_.problemLine = rec.line;
            out_.problemLength = rec.lineLength;
            return false;
        }
        // A line shorter than a record is padded with spaces, so that no
        // field reads past its end.
        char buf[kRecordLength];
        std::string_view r = rec.bytes;
        const bool isShort = r.size() < kRecordLength;
        if (isShort) {
            std::memcpy(buf, r.data(), r.size());
            std::memset(buf + r.size(), ' ', kRecordLength - r.size());
            r = std::string_view(buf, kRecordLength);
        }
        const bool cut = rec.fit == ResultRecord::Cut;
        switch (state_) {
        case State::Start:
            if (r.substr(0, 4) != "1910") {
                out_.problem = ResultProblem::NotTransferFile;
                return false;
            }
            startGroup(r);
            return true;
        case State::AfterTrailer:
            if (r[0] != kHeaderKind) {
                // The end record; nothing else after a trailer is read.
                out_.endRead = r[0] == kEndKind;
                return false;
            }
            if (r.substr(0, 4) != "1910" || cut)
                return damaged();
            startGroup(r);
            return true;
        case State::InGroup:
            break;
        }
        if (cut && r[0] != kEndKind)
            return damaged();
        switch (r[0]) {
        case kTrailerKind:
            out_.groups.back().totals = readTrailer(r);
            state_ = State::AfterTrailer;
            return true;
        case kEndKind:
            out_.endRead = true;
            return false;
        case kDataKind:
            if (isShort) {
                out_.records.push_back(ResultFile::kPaddedRecord | out_.padded.size());
                out_.padded.append(r);
            } else {
                out_.records.push_back(static_cast<std::size_t>(rec.bytes.data() - out_.bytes.data()));
            }
            out_.codes.push_back(r[dat::Result.offset]);
            ++out_.groups.back().rowCount;
            return true;
        default:
            return damaged();
        }
    }

private:
    enum class State { Start, InGroup, AfterTrailer };

    void startGroup(std::string_view r)
    {
        ResultGroup& g = out_.groups.emplace_back();
        readHeader(r, g.header);
        g.headerRecord.assign(r);
        g.firstRow = out_.records.size();
        state_ = State::InGroup;
    }
    bool damaged()
    {
        out_.problem = ResultProblem::Damaged;
        return false;
    }

    ResultFile& out_;
    State state_ = State::Start;
    std::size_t visited_ = 0;
};

// A record found damaged in a line of records back to back whose length is
// no multiple of 120: the records are out of step because one of them is
// not of 120 bytes (a file saved again in another character code, or bytes
// lost or added), not because one is of an unknown kind. The line's last
// piece says so, and how long the line is.
std::optional<ResultRecord> outOfStep(std::string_view bytes, std::size_t damaged)
{
    std::optional<ResultRecord> found;
    std::size_t index = 0;
    std::size_t line = 0;
    ForEachResultRecord(bytes, [&](const ResultRecord& r) {
        if (index++ < damaged) {
            line = r.line;
            return true;
        }
        if (index - 1 == damaged)
            line = r.line;
        if (r.line != line)
            return false;
        // The damaged record itself cut short is a file that ends there.
        if (r.fit == ResultRecord::Overlong || (r.fit == ResultRecord::Cut && index - 1 != damaged)) {
            found = r;
            return false;
        }
        return true;
    });
    return found;
}

// A byte order mark, or the first header in UTF-16: the file was saved in
// another character code.
bool otherCharacterCode(std::string_view b)
{
    return b.starts_with("\xEF\xBB\xBF") || b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF") ||
           b.starts_with(std::string_view("1\0", 2));
}

// Decodes into out; true when reading stopped on its own (the end record,
// damage, a first record that is no header) before the bytes ran out.
bool decodeInto(ResultFile& out)
{
    if (otherCharacterCode(out.bytes)) {
        out.problem = ResultProblem::OtherEncoding;
        return true;
    }
    // Room for as many rows as the bytes can hold records.
    out.records.reserve(out.bytes.size() / kRecordLength + 1);
    out.codes.reserve(out.bytes.size() / kRecordLength + 1);
    Decoder d(out);
    bool stopped = false;
    ForEachResultRecord(out.bytes, [&](const ResultRecord& r) { return !(stopped = !d.record(r)); });
    if (out.problem == ResultProblem::Damaged) {
        if (const std::optional<ResultRecord> r = outOfStep(out.bytes, d.Visited() - 1)) {
            out.problem = ResultProblem::OtherEncoding;
            out.problemLine = r->line;
            out.problemLength = r->lineLength;
        }
    }
    if (out.problem == ResultProblem::OtherEncoding) {
        // Nothing of such a file is shown.
        out.groups.clear();
        out.records.clear();
        out.padded.clear();
        out.codes.clear();
    }
    for (ResultGroup& g : out.groups)
        g.answered = answeredGroup(out, g);
    return stopped;
}

// The part of bytes that holds whole records only, for a file whose reading
// failed part-way: up to the last record that a break follows, or the last
// full record of records back to back.
std::size_t wholeRecords(std::string_view bytes)
{
    std::size_t whole = 0;
    ForEachResultRecord(bytes, [&](const ResultRecord& r) {
        const std::size_t end = static_cast<std::size_t>(r.bytes.data() - bytes.data()) + r.bytes.size();
        if (r.fit != ResultRecord::Whole && !(end < bytes.size() && IsRecordBreak(bytes[end])))
            return false;
        whole = end;
        return true;
    });
    return whole;
}

// The user's text for a file that could not be read: what went wrong in
// Japanese, and the path on a line of its own.
QString readErrorText(int err, const std::string& path)
{
    const QString where = QStringLiteral("\r") + QFile::decodeName(path.c_str());
    switch (err) {
    case EISDIR:
        return QStringLiteral("口座振替ファイルの代わりにフォルダがあります") + where;
    case EACCES:
    case EPERM:
        return QStringLiteral("口座振替ファイルを読む権限がありません") + where;
    case EIO:
        return QStringLiteral("口座振替ファイルの読み込み中に入出力エラーが起きました") + where;
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("口座振替ファイルが見つかりません") + where;
    default:
        return QStringLiteral("口座振替ファイルを読み込めませんでした（%1）")
                   .arg(QString::fromLocal8Bit(std::strerror(err))) +
               where;
    }
}

} // namespace

TransferFileLocation FindTransferFile(const std::optional<std::string>& root)
{
    TransferFileLocation out;
    if (!root)
        return out;
    DIR* dir = ::opendir(root->c_str());
    if (!dir)
        return out;
    out.result = TransferFileSearch::NoFile;
    while (const dirent* e = ::readdir(dir)) {
        if (beginsWithFd(e->d_name)) {
            out.result = TransferFileSearch::Found;
            out.path = (root->empty() || root->back() != '/' ? *root + "/" : *root) + e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return out;
}

QString ResultPromptText(const std::string& folder)
{
    if (folder.empty())
        return QStringLiteral("ドライブにフロッピーを入れてください\r準備が出来たら \"はい\" を押してください");
    return QStringLiteral("フロッピーの代わりに使うフォルダから口座振替ファイルを読み込みます。いいですか？\r") +
           QFile::decodeName(folder.c_str());
}

QString NoTransferFileText() { return QStringLiteral("口座振替ファイルがありません"); }

QString NoResultMediumText(bool isFolder, const std::string& folder)
{
    if (isFolder)
        return QStringLiteral("フロッピーの代わりに使うフォルダがありません\r") + QString::fromStdString(folder);
    return QStringLiteral("フロッピーが入っていないか別のフロッピーです");
}

std::string StripLeadingZeros(std::string_view t)
{
    const std::size_t first = t.find_first_not_of('0');
    if (first == std::string_view::npos)
        return t.empty() ? std::string() : std::string("0");
    return std::string(t.substr(first));
}

ResultFile DecodeResultFile(std::string bytes)
{
    ResultFile out;
    out.bytes = std::move(bytes);
    decodeInto(out);
    return out;
}

ResultFile ReadResultFile(const std::string& path)
{
    std::string bytes;
    int err = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
    } else {
        // Read straight into the text, grown as the file turns out larger.
        struct stat st { };
        std::size_t want = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
        std::size_t have = 0;
        for (;;) {
            if (bytes.size() < have + 1)
                bytes.resize(std::max(want, 2 * bytes.size()));
            const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            if (n == 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        bytes.resize(have);
        ::close(fd);
    }
    if (err == 0)
        return DecodeResultFile(std::move(bytes));

    // Only the records that were read whole count. A reader going record
    // by record stops at the end record before it reaches the failure.
    ResultFile out;
    bool stopped = false;
    if (const std::size_t whole = wholeRecords(bytes); whole > 0) {
        bytes.resize(whole);
        out.bytes = std::move(bytes);
        stopped = decodeInto(out);
    }
    if (!stopped) {
        out.problem = ResultProblem::ReadError;
        out.readErrno = err;
        out.readPath = path;
    }
    return out;
}

QString ResultProblemText(const ResultFile& file)
{
    switch (file.problem) {
    case ResultProblem::None:
        return {};
    case ResultProblem::NotTransferFile:
        return QStringLiteral("口座振替ファイルではありません");
    case ResultProblem::Damaged:
        return QStringLiteral("口座振替ファイルが壊れています");
    case ResultProblem::OtherEncoding:
        if (file.problemLine == 0)
            return QStringLiteral("口座振替ファイルが別の文字コード（UTF-8やUTF-16）で保存されています\r"
                                  "銀行から受け取ったままのファイルを開いてください");
        return QStringLiteral(
                   "口座振替ファイルのレコードが120バイトではありません（%1行目: %2バイト）\r"
                   "別の文字コードで保存し直されたファイルかもしれません。銀行から受け取ったままのファイルを開いてください")
            .arg(file.problemLine)
            .arg(file.problemLength);
    case ResultProblem::ReadError:
        break;
    }
    return readErrorText(file.readErrno, file.readPath);
}

std::size_t ResultFile::GroupOf(std::size_t row) const
{
    if (groups.size() <= 1)
        return 0;
    auto it = std::upper_bound(groups.begin(), groups.end(), row,
                               [](std::size_t r, const ResultGroup& g) { return r < g.firstRow; });
    std::size_t g = it == groups.begin() ? 0 : static_cast<std::size_t>(it - groups.begin()) - 1;
    while (g > 0 && groups[g].rowCount == 0)
        --g;
    return g;
}

const std::string& NoResultText()
{
    static const std::string text = sjis::fromUnicode(QStringLiteral("結果なし"));
    return text;
}

std::string ResultFile::Cell(std::size_t row, int col) const
{
    const ResultGroup& g = groups[GroupOf(row)];
    if (col == rcDataNo)
        return "#" + std::to_string(row - g.firstRow + 1);
    return std::string(cellView(Record(row), col, g.answered));
}

namespace {

// The detail rows straight from the file's records: the grid reads a cell
// from its record when it shows it.
class ResultRows final : public TGridRowSource {
public:
    explicit ResultRows(std::shared_ptr<const ResultFile> file) : file_(std::move(file)) { }
    std::string_view Cell(std::size_t index, int col) const override
    {
        const bool answered = col != rcResult || file_->groups[file_->GroupOf(index)].answered;
        return cellView(file_->Record(index), col, answered);
    }
    void FixedCell(std::size_t index, int col, std::string& out) const override
    {
        (void)col; // the one fixed column: "#" and the row's number in its group from 1
        char number[24] = {'#'};
        // Called for every row as the grid is filled: a file of one group
        // needs no search for the row's group.
        const std::vector<ResultGroup>& groups = file_->groups;
        const std::size_t first = groups.size() == 1 ? groups[0].firstRow : groups[file_->GroupOf(index)].firstRow;
        const std::size_t n = index - first + 1;
        const auto conv = std::to_chars(number + 1, number + sizeof number, n);
        out.assign(number, static_cast<std::size_t>(conv.ptr - number));
    }

private:
    std::shared_ptr<const ResultFile> file_;
};

} // namespace

void FillResultGroupGrids(const ResultFile& file, std::size_t group, TStrColGrid& header, TStrColGrid& totals)
{
    const ResultGroup* g = group < file.groups.size() ? &file.groups[group] : nullptr;
    const ResultHeader empty;
    const ResultHeader& h = g ? g->header : empty;
    header.SetCell(0, 1, h.Bank);
    header.SetCell(1, 1, h.Shiten);
    header.SetCell(2, 1, h.Shubetsu);
    header.SetCell(3, 1, h.Account);
    for (int c = 0; c < 6; ++c)
        totals.SetCell(c, 1, g && g->totals ? (*g->totals)[static_cast<std::size_t>(c)] : std::string());
}

void FillResultGrids(const ResultFile& file, TStrColGrid& header, TStrColGrid& data, TStrColGrid& totals)
{
    FillResultGrids(std::make_shared<const ResultFile>(file), header, data, totals);
}

void FillResultGrids(std::shared_ptr<const ResultFile> shared, TStrColGrid& header, TStrColGrid& data,
                     TStrColGrid& totals, std::size_t group)
{
    const ResultFile& file = *shared;
    FillResultGroupGrids(file, group, header, totals);

    data.BeginUpdate();
    const int stylable = data.RowCount(); // rows that may carry colours of an earlier fill
    const std::size_t rows = file.RowCount();
    if (rows == 0) {
        // The window keeps its one empty row.
        data.SetRowCount(data.FixedRows() + 1);
        data.SetCell(rcDataNo, 1, "#1");
        for (int c = rcCustomNo; c < kResultColumns; ++c)
            data.SetCell(c, 1, std::string());
    } else {
        // `shared` stays held here: the grid lets go of its source as soon
        // as no row reads from it any more.
        data.LoadFromSource(std::make_shared<ResultRows>(shared), rows);
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const int r = static_cast<int>(i) + data.FixedRows();
        // The window colour is what a cell without a colour of its own shows.
        if (file.Failed(i))
            data.SetRowColor(r, rcCustomNo, kResultColumns - 1, clRed);
        else if (r < stylable)
            for (int c = rcCustomNo; c < kResultColumns; ++c)
                if (data.HasCellStyle(c, r))
                    data.SetCellColor(c, r, clWindow);
    }
    if (rows == 0)
        for (int c = rcCustomNo; c < kResultColumns; ++c)
            if (data.HasCellStyle(c, 1))
                data.SetCellColor(c, 1, clWindow);
    data.EndUpdate();
}

} // namespace kelbrin
