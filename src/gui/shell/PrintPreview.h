#pragma once

#include "core/base/PrintGrid.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

// Reports that the print preview window was closed.
class GridExit final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void ExitAlarm();
};

// The grid print facility: a print preview of a filled grid with a title, a header line, the
// table with its column alignments and a footer, from which the operator prints to a printer or
// to a PDF file. A window creates one on its first print and keeps it until it closes.
class PrintPreview final : public QObject
{
    Q_OBJECT
public:
    explicit PrintPreview(QObject *parent = nullptr);

    // The order in which callers hand things over. Every list is printed on the same page
    // settings: A4, 15 mm margins, across the page when the columns are too wide for it.
    void newJob();
    void setGrid(const PrintGrid &grid);
    void setTitle(const QString &title, const QFont &font = titleFont());
    void setBodyFont(const QFont &font = bodyFont());
    // "<2>单位：…|操作员：…": "<n>" picks the font (1 title, 2 body), "|" separates the left,
    // centre and right parts (two parts: left and right).
    void setHeader(const QString &header);
    void setAlignments(const QList<Qt::Alignment> &alignments);
    void setFooter(const QString &footer = footerText());

    // Shows the preview modally; its closing raises GridExit::ExitAlarm.
    void showPreview(QWidget *parent);
    // Paints every page onto the printer; false when the printer cannot be started.
    bool print(QPrinter *printer) const;
    bool printToPdf(const QString &file) const;

    GridExit *gridExit() const { return m_gridExit; }

    static QFont titleFont(); // 宋体, 18 pt, bold
    static QFont bodyFont(); // 宋体, 9 pt
    static QString headerLine(const QString &unitName, const QString &operatorName);
    static QString footerText();

private:
    void applyPage(QPrinter *printer) const;

    GridExit *m_gridExit;
    PrintGrid m_grid;
    QString m_title;
    QFont m_titleFont;
    QFont m_bodyFont;
    QString m_header;
    QList<Qt::Alignment> m_alignments;
    QString m_footer;
};
