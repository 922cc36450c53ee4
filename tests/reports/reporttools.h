#pragma once
// For the report window tests: the system dialogs answered by the test, and
// poppler's tools run on the PDFs the reports print.
#include "reports/engine/pagemodel.h"
#include "reports/reportdialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace kelbrin::test {

// Answers the print dialog, the printer set-up and the file chooser. A
// printer accepted in either dialog writes a PDF to printTo, on A4.
class FakeReportDialogs : public ReportDialogService {
public:
    FakeReportDialogs() : previous_(InstallReportDialogs(this)) {}
    ~FakeReportDialogs() override { InstallReportDialogs(previous_); }
    FakeReportDialogs(const FakeReportDialogs&) = delete;
    FakeReportDialogs& operator=(const FakeReportDialogs&) = delete;

    bool print(QWidget*, QPrinter& printer) override
    {
        ++printCalls;
        if (!acceptPrint)
            return false;
        choose(printer);
        return true;
    }
    bool setup(QWidget*, QPrinter& printer) override
    {
        ++setupCalls;
        if (!acceptSetup)
            return false;
        choose(printer);
        return true;
    }
    QString pdfFileName(QWidget*, const QString& suggested) override
    {
        ++pdfCalls;
        suggestedPdfName = suggested;
        return pdfPath;
    }
    bool hasDefaultPrinter() override { return defaultPrinter; }

    QString printTo;
    QString pdfPath;
    bool acceptPrint = true;
    bool acceptSetup = true;
    bool defaultPrinter = false;
    int printCalls = 0;
    int setupCalls = 0;
    int pdfCalls = 0;
    QString suggestedPdfName;
    // The paper the user picks in either dialog.
    QPageLayout layout = DefaultPageLayout();

private:
    void choose(QPrinter& printer)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printTo);
        printer.setPageLayout(layout);
    }
    ReportDialogService* previous_;
};

// ---- poppler ----------------------------------------------------------------

struct ToolRun {
    int exitCode = -1;
    QString out;
};

inline ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted() || !p.waitForFinished(60000)) {
        ADD_FAILURE() << program.toStdString() << " did not run (poppler-utils installed?)";
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

inline int pdfPageCount(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(r.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of the PDF laid out as on the page, its lines trimmed.
inline QStringList pdfLayoutLines(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QStringList lines;
    for (const QString& l : r.out.split(QLatin1Char('\n')))
        lines << l.trimmed();
    return lines;
}

struct PdfWord {
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

// Every word of the PDF with its box (points).
inline std::vector<PdfWord> pdfWords(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    std::vector<PdfWord> words;
    int page = 0;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (const QString& line : r.out.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("<page ")))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                             m.captured(4).toDouble(), m.captured(5)});
    }
    return words;
}

// pdffonts' lines naming the font.
inline QStringList pdfFontLines(const QString& pdf, const QString& font)
{
    QStringList out;
    for (const QString& l : runTool(QStringLiteral("pdffonts"), {pdf}).out.split(QLatin1Char('\n')))
        if (l.contains(font))
            out << l;
    return out;
}

// Renders page 1 to build/screenshots/<name>.png.
inline QString renderFirstPage(const QString& pdf, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    const QString prefix = dir + QLatin1Char('/') + name;
    const ToolRun r = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                          QStringLiteral("110"), QStringLiteral("-f"),
                                                          QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                          prefix});
    EXPECT_EQ(r.exitCode, 0);
    return prefix + QStringLiteral(".png");
}

inline QString screenshotPath(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace kelbrin::test
