/*
 * Lets the user place a picture on the grid: its first square and size in squares, a border,
 * visibility in the solution, and either an arrow or a hyperlink. SetData must run before the
 * dialog is shown, since it sets the ranges as well as the values; Data then gives the edited
 * copy. The position boxes drive the limits of the size boxes and of the arrow's square through
 * their change signals. Deleting closes the dialog as a rejection with m_delete set, so the caller
 * has to look at that flag too.
 */
#include "gridio/ui/PasteDi.h"

#include "base/CheckedFile.h"
#include "base/OSProcs.h"
#include "grid/Squares.h"
#include "platform/MsgBox.h"
#include "base/ui/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The range starts as 1 to 1, so a box holds 1 until SetData widens it.
QSpinBox* Spin(QWidget* parent, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(1, 1);
    return s;
}

// The position in this list is the ArrowItem value that SetData and Data exchange, with 0 meaning
// no arrow. Inserting or reordering entries would change what existing values mean.
const char* const ArrowItems[] = {
    "Ninguno",
    "Arriba-Izq",
    "Arriba",
    "Arriba-Der",
    "Derecha arriba",
    "Derecha",
    "Derecha abajo",
    "Abajo izq",
    "Verticales",
    "Abajo der",
    "Izq. arriba",
    "Izquierda",
    "Izquierda vertical",
    "Arriba Derecha Derecha",
    "Arriba Izquierda Izquierda",
    "Arriba Derecha Arriba",
    "Arriba Izquierda Arriba",
    "Inferior Derecha Derecha",
    "Inferior Izquierda Izquierda",
    "Inferior Derecha Abajo",
    "Inferior Izquierda Abajo",
};

// The extension a picture of a kind is exported with.
QString ExportExtension(TPictureKind kind)
{
    switch (kind) {
    case TPictureKind::Metafile: return QStringLiteral("emf");
    case TPictureKind::PNG: return QStringLiteral("png");
    case TPictureKind::JPEG: return QStringLiteral("jpg");
    case TPictureKind::Icon: return QStringLiteral("ico");
    case TPictureKind::SVG: return QStringLiteral("svg");
    case TPictureKind::Other: return QStringLiteral("webp");
    // Leaves the switch to share the final return with any value outside the listed kinds.
    case TPictureKind::Bitmap: break;
    }
    return QStringLiteral("bmp");
}

} // namespace

TPasteDi::TPasteDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PasteDi"));
    setWindowTitle(QStringLiteral("Pegar imagen desde el portapapeles"));
    // Made without a parent; main takes it over in addLayout further down, as it does linkForm and
    // buttons.
    auto* form = new QFormLayout;
    LeftSq = Spin(this, "LeftSq");
    TopSq = Spin(this, "TopSq");
    WidthSq = Spin(this, "WidthSq");
    HeightSq = Spin(this, "HeightSq");
    form->addRow(QStringLiteral("&Cuadrado izquierdo:"), LeftSq);
    form->addRow(QStringLiteral("C&uadrado arriba:"), TopSq);
    form->addRow(QStringLiteral("&Ancho de los cuadrados:"), WidthSq);
    form->addRow(QStringLiteral("A&ltura de los cuadrados:"), HeightSq);
    Frame = new QCheckBox(QStringLiteral("Agregar &bordes"), this);
    Frame->setObjectName(QStringLiteral("Frame"));
    ShowInSol = new QCheckBox(QStringLiteral("Visible en solución"), this);
    ShowInSol->setObjectName(QStringLiteral("ShowInSol"));

    auto* arrowBox = new QGroupBox(QStringLiteral("Flecha"), this);
    auto* arrowForm = new QFormLayout(arrowBox);
    ArrowType = new QComboBox(arrowBox);
    ArrowType->setObjectName(QStringLiteral("ArrowType"));
    for (const char* item : ArrowItems)
        ArrowType->addItem(QString::fromUtf8(item));
    GridX = Spin(arrowBox, "GridX");
    GridY = Spin(arrowBox, "GridY");
    arrowForm->addRow(ArrowType);
    arrowForm->addRow(QStringLiteral("Grilla &X:"), GridX);
    arrowForm->addRow(QStringLiteral("Grilla &Y:"), GridY);

    LinkEdit = new QLineEdit(this);
    LinkEdit->setObjectName(QStringLiteral("LinkEdit"));
    // QLineEdit has no double-click signal, so the event filter watches for it.
    LinkEdit->installEventFilter(this);
    auto* linkForm = new QFormLayout;
    linkForm->addRow(QStringLiteral("&Hipervínculo:"), LinkEdit);

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    DeleteButton = new QPushButton(QStringLiteral("&Eliminar"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    ExportBut = new QPushButton(QStringLiteral("Exportar..."), this);
    ExportBut->setObjectName(QStringLiteral("ExportBut"));
    // Both buttons make sense only for a picture already on the grid. SetData shows them when
    // Editing is set.
    DeleteButton->hide();
    ExportBut->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ExportBut);
    buttons->addStretch();
    buttons->addWidget(DeleteButton);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(Frame);
    main->addWidget(ShowInSol);
    main->addWidget(arrowBox);
    main->addLayout(linkForm);
    main->addLayout(buttons);

    connect(LeftSq, &QSpinBox::valueChanged, this, [this] { DoChange(); });
    connect(TopSq, &QSpinBox::valueChanged, this, [this] { DoChangeTop(); });
    // A new width moves only the right edge: with left 3 and width 4 the arrow's column may go up
    // to 6.
    connect(WidthSq, &QSpinBox::valueChanged, this,
            [this] { GridX->setMaximum(LeftSq->value() + WidthSq->value() - 1); });
    connect(HeightSq, &QSpinBox::valueChanged, this,
            [this] { GridY->setMaximum(TopSq->value() + HeightSq->value() - 1); });
    connect(LinkEdit, &QLineEdit::textChanged, this, [this] { UpdateEnables(); });
    connect(ArrowType, &QComboBox::currentIndexChanged, this, [this] { UpdateEnables(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Closes like Cancel so that no edits are taken over; m_delete is what tells the two apart.
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        m_delete = true;
        reject();
    });
    connect(ExportBut, &QPushButton::clicked, this, [this] { ExportClick(); });
}

void TPasteDi::SetData(const IGridDialogs::TPasteImageData& d)
{
    // The whole record is kept because some fields have no control, such as the picture bytes:
    // Data passes them through and ExportClick writes them.
    m_data = d;
    if (!d.Caption.isEmpty())
        setWindowTitle(d.Caption);
    DeleteButton->setVisible(d.Editing);
    DeleteButton->setEnabled(d.Editing);
    ExportBut->setVisible(d.Editing);
    // The maximum has to precede setValue, which clamps to the current range. The lower bound of 1
    // matters because a maximum below the minimum would pull the minimum down with it.
    LeftSq->setMaximum(std::max(1, d.MaxLeft));
    TopSq->setMaximum(std::max(1, d.MaxTop));
    LeftSq->setValue(d.Left);
    TopSq->setValue(d.Top);
    WidthSq->setMaximum(std::max(1, d.MaxWidth));
    HeightSq->setMaximum(std::max(1, d.MaxHeight));
    WidthSq->setValue(d.Width);
    HeightSq->setValue(d.Height);
    // Called directly because setValue sends no signal when the value stays the same, for example
    // 1. It also replaces the width limit set above with the room that is left to the right of the
    // first square.
    DoChange();
    DoChangeTop();
    Frame->setChecked(d.Border);
    ShowInSol->setChecked(d.ShowInSol);
    // An index outside the list is moved to its nearest end, so a negative one becomes "no arrow".
    ArrowType->setCurrentIndex(std::clamp(d.ArrowItem, 0, ArrowType->count() - 1));
    // Has to follow DoChange and DoChangeTop: before them the boxes still have their old ranges
    // and would clamp the square.
    GridX->setValue(d.GridX);
    GridY->setValue(d.GridY);
    LinkEdit->setText(d.Link);
    // Settles the case of both a link and an arrow in the data: the link wins and the arrow is
    // reset.
    UpdateEnables();
}

IGridDialogs::TPasteImageData TPasteDi::Data() const
{
    // Starts from the stored record, so fields without a control come back as SetData received
    // them.
    IGridDialogs::TPasteImageData d = m_data;
    d.Left = LeftSq->value();
    d.Top = TopSq->value();
    d.Width = WidthSq->value();
    d.Height = HeightSq->value();
    d.Border = Frame->isChecked();
    d.ShowInSol = ShowInSol->isChecked();
    d.ArrowItem = ArrowType->currentIndex();
    d.GridX = GridX->value();
    d.GridY = GridY->value();
    d.Link = LinkEdit->text().trimmed();
    return d;
}

void TPasteDi::DoChange()
{
    const int left = LeftSq->value();
    // Comes first because it may shrink the width, which is read below for the arrow's range. With
    // a maximum of 15 and left at 12, the width is at most 4 and the arrow's column lies between
    // 12 and 15.
    WidthSq->setMaximum(std::max(1, LeftSq->maximum() - left + 1));
    GridX->setMinimum(left);
    GridX->setMaximum(left + WidthSq->value() - 1);
    GridX->setValue(GridX->value());
}

void TPasteDi::DoChangeTop()
{
    // The same steps as DoChange for rows: with a maximum of 10 and the top at 10, the height can
    // only be 1.
    const int top = TopSq->value();
    HeightSq->setMaximum(std::max(1, TopSq->maximum() - top + 1));
    GridY->setMinimum(top);
    GridY->setMaximum(top + HeightSq->value() - 1);
    GridY->setValue(GridY->value());
}

void TPasteDi::UpdateEnables()
{
    // A link and an arrow exclude each other. Blanks alone do not count as a link.
    const bool link = !LinkEdit->text().trimmed().isEmpty();
    // Resetting the index signals a change and enters this method again; the inner call finds
    // index 0, so it goes no deeper.
    if (link && ArrowType->currentIndex() != 0)
        ArrowType->setCurrentIndex(0);
    ArrowType->setEnabled(!link);
    LinkEdit->setEnabled(ArrowType->currentIndex() == 0);
}

void TPasteDi::Button1Click()
{
    if (ArrowType->currentIndex() != 0) {
        const int left = LeftSq->value(), right = left + WidthSq->value() - 1;
        const int top = TopSq->value(), bottom = top + HeightSq->value() - 1;
        const int x = GridX->value(), y = GridY->value();
        // Refused only when the square touches none of the four edges. For columns 3 to 6 and rows
        // 2 to 4, (4, 3) is inside and refused, while (4, 2) lies on the top edge and passes.
        if (x != left && x != right && y != top && y != bottom) {
            MsgBox(QStringLiteral("La posición seleccionada para la flecha debe estar al borde de la imagen"),
                   QStringLiteral("Imagen"), MB_ICONERROR);
            // Returns without accept, so the dialog stays open for a correction.
            return;
        }
    }
    accept();
}

void TPasteDi::ExportClick()
{
    // The bytes are written as they are, without conversion, so the extension has to follow the
    // stored kind.
    const QString ext = ExportExtension(TGridImage::KindFromInt(m_data.PictureKind));
    TSaveDialogRequest request;
    request.defaultExt = ext;
    request.fileTypes = {TFileType{ext.toUpper(), {QStringLiteral("*.") + ext}}};
    const std::optional<QString> name = ExecSaveDialog(this, request);
    // No name means the user cancelled, which is not an error and needs no message.
    if (!name)
        return;
    QString reason;
    if (!WriteFileChecked(*name, m_data.PictureData, &reason))
        MsgBox(QStringLiteral("No se puede escribir el archivo %1\n\n(%2)").arg(*name, reason),
               QStringLiteral("Imagen"), MB_ICONERROR);
}

bool TPasteDi::eventFilter(QObject* watched, QEvent* event)
{
    // Double-clicking the link opens it.
    if (watched == LinkEdit && event->type() == QEvent::MouseButtonDblClick && !LinkEdit->text().trimmed().isEmpty())
        OpenURL(LinkEdit->text().trimmed());
    // The event is passed on after the link is opened, so the field still handles the double click
    // itself.
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
