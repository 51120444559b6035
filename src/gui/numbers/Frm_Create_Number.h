#pragma once

#include "core/compose/RecipientList.h"
#include "core/numbers/NumberGenerator.h"
#include "core/numbers/SegmentCatalog.h"

#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ShellContext;

// "批量生成手机号码": browses the cities and number segments of the reference data, generates the
// numbers of a range into the message editor's recipient list, and marks segments as used.
class Frm_Create_Number final : public QDialog
{
    Q_OBJECT
public:
    // Ranges with more candidates than this run on a thread of their own behind the progress
    // window, so that the window keeps painting and can be cancelled.
    static constexpr qint64 BackgroundAbove = 20000;

    Frm_Create_Number(
        ShellContext &context, RecipientList &recipients, const QString &catalogFile, QWidget *parent = nullptr);
    ~Frm_Create_Number() override;

    // The parameters as the controls hold them.
    NumberGenerator::Params params() const;
    void chooseProvince(const QString &province);
    // "生成号码(&B)".
    void generate();
    // The rows the generated numbers become in the list. Each number becomes a text only here,
    // one at a time, so that no list of texts is held beside the rows.
    static QList<RecipientList::Row> rowsOf(NumberGenerator::Numbers numbers);

private:
    enum Icon { CityIcon = 1, UnusedIcon = 2, UsedIcon = 3 };

    QWidget *buildRangeBox();
    QWidget *buildFilterBox();
    QWidget *buildCityBox();
    void fillCities(const std::optional<QList<SegmentCatalog::City>> &cities);
    void searchCities(SegmentCatalog::CityField field);
    void showCity(QTreeWidgetItem *item);
    void chooseSegment(QTreeWidgetItem *item);
    void toggleSegment(QTreeWidgetItem *item);
    void showSegmentUse(QTreeWidgetItem *item, bool used);
    void setRule(NumberGenerator::Rule rule);
    void tickAll();
    void invertTicks();
    void offerToMarkSegment();

    ShellContext &m_context;
    RecipientList &m_recipients;
    std::unique_ptr<SegmentCatalog> m_catalog;
    QComboBox *m_province;
    QLineEdit *m_city;
    QLineEdit *m_telCode;
    QLineEdit *m_postalCode;
    QLineEdit *m_cityName;
    QLineEdit *m_md;
    QLineEdit *m_hm;
    QLineEdit *m_begin;
    QLineEdit *m_end;
    QLineEdit *m_step;
    QRadioButton *m_increasing;
    QRadioButton *m_random;
    std::array<std::array<QCheckBox *, 10>, DigitFilter::PlaceCount> m_digits {};
    QCheckBox *m_showProgress;
    QProgressBar *m_bar;
    QTreeWidget *m_cities;
    QTreeWidget *m_segments;
    std::array<QLabel *, 3> m_networkLabels {};
};
