#pragma once
// "Revisar opciones": the review window's own display settings. Every
// change is stored at once (the host writes the hive) and the window
// rebuilds, or refreshes after 300 ms for the font size and the answer
// position.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace qlx {

class IReviewHost;
class TColorComboBox;

class TReviewOptionsDi : public QDialog {
    Q_OBJECT
public:
    TReviewOptionsDi(QWidget* parent, IReviewHost* host, int clueFontSize = 10);

    QButtonGroup* CiteRadios = nullptr;
    TColorComboBox* CiteColor = nullptr;
    QCheckBox* ShowTags = nullptr;
    TColorComboBox* TagColor = nullptr;
    QButtonGroup* ClueSpace = nullptr;
    QRadioButton* FontSizeDef = nullptr;
    QRadioButton* FontSizeRev = nullptr;
    QSpinBox* FontSize = nullptr;
    QSpinBox* ClueAnswerSpacing = nullptr;

signals:
    // later: the change waits for the 300 ms refresh.
    void Changed(bool later);

private:
    void Store(const QString& valueName, bool later);

    IReviewHost* m_host;
    int m_clueFontSize;
    bool m_filling = true;
};

} // namespace qlx
