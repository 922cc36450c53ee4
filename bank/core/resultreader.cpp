#include "bank/core/resultreader.h"

#include "bank/core/recordformat.h"
#include "controls/gridmodel/strcolgrid.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kelbrin {
namespace {

bool beginsWithFd(const char* name)
{
    return (name[0] == 'F' || name[0] == 'f') && (name[1] == 'D' || name[1] == 'd');
}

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

void readData(std::string_view r, std::size_t n, ResultRow& row)
{
    row.cells[rcDataNo] = "#" + std::to_string(n);
    row.cells[rcCustomNo] = text(dat::CustomNo, r);
    row.cells[rcAccountName] = text(dat::AccountName, r);
    row.cells[rcShubetsu] = DataAccountTypeText(r[dat::Shubetsu.offset]);
    row.cells[rcAccount] = text(dat::Account, r);
    row.cells[rcSeikyuu] = text(dat::Amount, r);
    row.cells[rcResult] = ResultCodeText(r[dat::Result.offset]);
    row.cells[rcBankCode] = text(dat::BankCode, r);
    row.cells[rcShitenCode] = text(dat::ShitenCode, r);
    row.cells[rcBank] = text(dat::Bank, r);
    row.cells[rcShiten] = text(dat::Shiten, r);
    row.failed = !IsTransferredCode(r[dat::Result.offset]);
}

std::array<std::string, 6> readTrailer(std::string_view r)
{
    return {StripLeadingZeros(trl::Count.of(r)),     text(trl::Amount, r),
            StripLeadingZeros(trl::DoneCount.of(r)), text(trl::DoneAmount, r),
            StripLeadingZeros(trl::FailCount.of(r)), text(trl::FailAmount, r)};
}

// Decodes into out; returns false once reading is over (trailer, end record,
// damage or a header that is none).
class Decoder {
public:
    explicit Decoder(ResultFile& out) : out_(out) {}

    bool line(std::string_view line)
    {
        // A line shorter than a record is padded with spaces, so that no
        // field reads past its end.
        char buf[kRecordLength];
        const std::size_t n = std::min(line.size(), kRecordLength);
        std::memcpy(buf, line.data(), n);
        std::memset(buf + n, ' ', kRecordLength - n);
        const std::string_view r(buf, kRecordLength);
        if (!out_.headerRead) {
            if (r.substr(0, 4) != "1910") {
                out_.problem = ResultProblem::NotTransferFile;
                return false;
            }
            readHeader(r, out_.header);
            out_.headerRead = true;
            return true;
        }
        switch (r[0]) {
        case kTrailerKind:
            out_.totals = readTrailer(r);
            return false;
        case kEndKind:
            return false;
        case kDataKind:
        {
            ResultRow& row = out_.rows.emplace_back();
            readData(r, out_.rows.size(), row);
        }
            return true;
        default:
            out_.problem = ResultProblem::Damaged;
            return false;
        }
    }

private:
    ResultFile& out_;
};

// Decodes into out; true when reading stopped on its own (trailer, end
// record, a header that is none, damage) before the bytes ran out.
bool decodeInto(std::string_view bytes, ResultFile& out)
{
    Decoder d(out);
    bool stopped = false;
    ForEachResultLine(bytes, [&](std::string_view l) { return !(stopped = !d.line(l)); });
    return stopped;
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

ResultFile DecodeResultFile(std::string_view bytes)
{
    ResultFile out;
    decodeInto(bytes, out);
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
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }
    if (err == 0)
        return DecodeResultFile(bytes);

    // Only the lines that were read whole count: cut after the last line end.
    // A reader going line by line stops at a trailer or an end record before
    // it reaches the failure.
    ResultFile out;
    bool stopped = false;
    if (const std::size_t cr = bytes.rfind('\r'); cr != std::string::npos) {
        bytes.resize(cr + 1);
        stopped = decodeInto(bytes, out);
    }
    if (!stopped) {
        out.problem = ResultProblem::ReadError;
        out.readError = path + ": " + std::strerror(err);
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
    case ResultProblem::ReadError:
        break;
    }
    return QString::fromStdString(file.readError);
}

void FillResultGrids(const ResultFile& file, TStrColGrid& header, TStrColGrid& data, TStrColGrid& totals)
{
    const ResultHeader& h = file.header;
    header.SetCell(0, 1, h.Bank);
    header.SetCell(1, 1, h.Shiten);
    header.SetCell(2, 1, h.Shubetsu);
    header.SetCell(3, 1, h.Account);

    data.BeginUpdate();
    const int rows = std::max<int>(1, static_cast<int>(file.rows.size()));
    data.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r - 1);
        if (i >= file.rows.size()) {
            data.SetCell(rcDataNo, r, "#" + std::to_string(r));
            for (int c = rcCustomNo; c < kResultColumns; ++c)
                data.SetCell(c, r, std::string());
            continue;
        }
        const ResultRow& row = file.rows[i];
        for (int c = 0; c < kResultColumns; ++c)
            data.SetCell(c, r, row.cells[static_cast<std::size_t>(c)]);
        for (int c = rcCustomNo; c < kResultColumns; ++c)
            data.SetCellColor(c, r, row.failed ? clRed : clWindow);
    }
    data.EndUpdate();

    for (int c = 0; c < 6; ++c)
        totals.SetCell(c, 1, file.totals ? (*file.totals)[static_cast<std::size_t>(c)] : std::string());
}

} // namespace kelbrin
