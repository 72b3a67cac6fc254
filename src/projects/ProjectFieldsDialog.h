#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class CColorStatic;
class CSqliteDBRecordSet;
class CzelmorApp;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The project fields that the 3D, VSP and other-type project editors share: the members and controls,
// the clickable labels with their pickers, the other-processors combo, the edit-right rule and the
// listing lines. An editor in the label variant keeps the picked names in the controls until its OK; one
// in the refresh variant takes them into its members and shows the members again.
class CProjectFieldsDialog : public QDialog {
    Q_OBJECT
public:
    enum class Variant { Label, Refresh };

    // Controls (their objectName).
    enum : int {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_PROJECT = 33167,
        IDC_TYPECODE = 33149,
        IDC_DESCRIPTION = 1018,
        IDC_PROJECTNUMBER = 33169,
        IDC_PROJECTTYPE = 33150,
        IDC_COUNTRY = 1016,
        IDC_CLIENT = 33151,
        IDC_LEADER = 33165,
        IDC_MOREPROCESSORS = 33202,
        IDC_STARTDATE = 33153,
        IDC_PLANDATE = 33155,
        IDC_ENDDATE = 33157,
        IDC_REPORTNUMBER = 33170,
        IDC_COMMENT = 1005,
        IDC_LABEL_PROJECTTYPE = 1168,
        IDC_LABEL_TYPECODE = 1167,
        IDC_LABEL_COUNTRY = 1169,
        IDC_LABEL_CLIENT = 1170,
        IDC_LABEL_LEADER = 1171,
        IDC_LABEL_COMMENT = 1158,
    };
    // The project number holds at most this many characters.
    static constexpr int kNumberLimit = 7;

    ~CProjectFieldsDialog() override;

    // ----- the picker family
    void OnClient();
    void OnProjectLeader();
    void OnCountry();
    void OnProjectType();
    void OnProjectTypeCode();
    void OnMoreProcessors();
    void OnStartDate();
    void OnPlanDate();
    void OnEndDate();
    void OnComment();

    // Members into the controls (save false), or the controls into the members (save true; false with
    // "Enter no more than 7 characters." when the project number is longer).
    virtual bool UpdateData(bool save);

    QWidget* control(int id) const;
    QString controlText(int id) const;
    QComboBox* processorsCombo() const { return m_processorsCombo; }
    CColorStatic* clickable(int id) const;

    QString m_rowid;
    QString m_project;
    QString m_projectNumber1;
    QString m_projectNumber2;
    QString m_projectTypeId;
    QString m_projectType;
    QString m_countryId;
    QString m_country;
    QString m_clientId;
    QString m_client;
    QString m_processorId;
    QString m_processor;
    QString m_otherProcessors;
    QString m_startDate;
    QString m_planDate;
    QString m_endDate;
    QString m_startDateText;
    QString m_planDateText;
    QString m_endDateText;
    QString m_reportNumber;
    QString m_comment;
    QString m_description;

public slots:
    void reject() override;

protected:
    // Runs a bound query into set; "sql\nerror" in a box and 0 when it fails.
    int queryInto(CSqliteDBRecordSet& set, const QString& sql, const std::vector<QString>& values);
    // The label ids that differ between the editors.
    struct LabelIds {
        int moreProcessors;
        int startDate;
        int planDate;
        int endDate;
        // The plain labels of the project number and the report number (0: none).
        int numberLabel;
        int reportLabel;
    };
    CProjectFieldsDialog(CzelmorApp& app, Variant variant, LabelIds labels, QWidget* parent);

    // Builds the project fields' controls in three group boxes from (x, y); gives the bottom edge.
    // valuesClickable: a click on a value static opens its picker as well.
    int buildProjectFields(int x, int y, bool editableProcessors, bool valuesClickable);
    // The caption of the project's comment dialog.
    virtual QString commentCaption() const = 0;
    // After the country picker stored its choice.
    virtual void countryPicked() {}

    // The code's description from projectcodes.
    void loadDescription();
    // The other-processors combo from m_otherProcessors: one entry per name, the first selected.
    void fillProcessorsCombo();
    // The text colour of every clickable label.
    void colourClickableLabels();
    // Without the edit right, these controls are disabled.
    void disableWithoutEditRight(const std::vector<int>& ids);
    void setStatic(int id, const QString& text);
    // Registers a control of the editor's own by its id.
    template <typename T> T* addControl(int id, T* widget) {
        registerControl(id, widget);
        return widget;
    }
    void registerControl(int id, QWidget* widget);
    // A clickable label calling handler when clicked while enabled.
    CColorStatic* addClickable(int id, const QString& text, std::function<void()> handler);
    // A value static; clickable (calling handler) in the editors whose values open their pickers.
    CColorStatic* addValue(int id, std::function<void()> handler = {});

    // Listing lines: the label padded to 26 characters, a blank and the value, then tail.
    static QString listingLine(const QString& label, const QString& value,
                               const QString& tail = QStringLiteral("\n"));
    // "processors:" with the first name, and one line under a label of 13 blanks per further name.
    static QString listingProcessors(const QString& otherProcessors);
    // The listing file's name: the project name and the time now.
    QString listingFileName() const;

    CzelmorApp& m_app;
    Variant m_variant;
    LabelIds m_labels;
    QLineEdit* m_projectEdit = nullptr;
    QLineEdit* m_numberEdit = nullptr;
    QLineEdit* m_reportEdit = nullptr;
    QPlainTextEdit* m_commentEdit = nullptr;
    QComboBox* m_processorsCombo = nullptr;
    std::vector<int> m_clickableIds;
    bool m_valuesClickable = false;

private:
    // A date picker on one of the three dates.
    void pickDate(const QString& caption, QString& date, QString& text, int staticId);
    // The project number may not grow beyond its limit by typing; a longer stored number stays whole.
    void limitNumber(const QString& text);

    std::map<int, QWidget*> m_controls;
    QString m_numberBefore;
};
