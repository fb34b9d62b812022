#include "settings/VoiceSettingsRootView.h"

#include "settings/VoiceSettingsDictionaryPage.h"
#include "settings/VoiceSettingsHelpPage.h"
#include "settings/VoiceSettingsKeyRecorder.h"
#include "settings/VoiceSettingsSettingsPage.h"
#include "settings/VoiceSettingsSheetHost.h"
#include "settings/VoiceSettingsSidebar.h"
#include "settings/VoiceSettingsTheme.h"
#include "settings/VoiceSettingsVocabEditor.h"
#include "settings/VoiceSettingsWritingPage.h"
#include "ui/Alerts.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veskaro {

namespace {

using Field = VoiceSettingsModel::Field;

QString u8(const char* text) { return QString::fromUtf8(text); }

// The rule between the sidebar and the detail pane.
class VerticalRule : public QWidget {
public:
    explicit VerticalRule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VoiceSettingsTheme::line()); }
};

QScrollArea* scrolling(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    return area;
}

QString joinedReadings(const VocabEntry& entry)
{
    QStringList readings;
    for (const std::string& reading : entry.soundsLike)
        readings << ui::qtext(reading);
    return readings.join(u8(", "));
}

} // namespace

VoiceSettingsRootView::VoiceSettingsRootView(VoiceSettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setPalette(VoiceSettingsTheme::palette());
    setFont(ui::systemFont(13));
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    whole->addWidget(content_);

    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new VoiceSettingsSidebar(model_, content_);
    row->addWidget(sidebar_);
    row->addWidget(new VerticalRule(content_));

    auto* detail = new QWidget(content_);
    detail->setAutoFillBackground(true);
    QPalette colors = detail->palette();
    colors.setColor(QPalette::Window, VoiceSettingsTheme::background());
    detail->setPalette(colors);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(30, 49, 30, 25);
    header->setSpacing(7);
    title_ = ui::plainLabel(QString(), ui::systemFont(25, QFont::DemiBold), VoiceSettingsTheme::ink(), detail);
    subtitle_ = ui::plainLabel(QString(), ui::systemFont(12), VoiceSettingsTheme::muted(), detail);
    header->addWidget(title_);
    header->addWidget(subtitle_);
    column->addLayout(header);

    pages_ = new QStackedWidget(detail);
    settings_ = new VoiceSettingsSettingsPage(model_);
    dictionary_ = new VoiceSettingsDictionaryPage(model_);
    writing_ = new VoiceSettingsWritingPage(model_);
    help_ = new VoiceSettingsHelpPage(model_);
    const std::array<QWidget*, 4> pages { settings_, dictionary_, writing_, help_ };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        scrolls_[i] = scrolling(pages[i]);
        pages_->addWidget(scrolls_[i]);
    }
    column->addWidget(pages_, 1);
    row->addWidget(detail, 1);

    sheets_ = new VoiceSettingsSheetHost(content_, this);

    token_ = model_.observe([this](Field field) { follow(field); });
    followSection();
    followSheets();
    followAlerts();
}

VoiceSettingsRootView::~VoiceSettingsRootView()
{
    model_.unobserve(token_);
    if (recorder_)
        recorder_->finish();
}

VoiceSettingsKeyRecorder* VoiceSettingsRootView::keyRecorder() const { return recorder_; }

VoiceSettingsVocabEditor* VoiceSettingsRootView::vocabEditor() const { return editor_; }

QMessageBox* VoiceSettingsRootView::alert() const { return alert_; }

QScrollArea* VoiceSettingsRootView::scrollArea(VoiceSettingsSection section) const
{
    for (std::size_t i = 0; i < allVoiceSettingsSections.size(); ++i)
        if (allVoiceSettingsSections[i] == section)
            return scrolls_[i];
    return nullptr;
}

void VoiceSettingsRootView::follow(Field field)
{
    switch (field) {
    case Field::section:
        followSection();
        break;
    case Field::keyCapture:
    case Field::vocabEditor:
        followSheets();
        break;
    case Field::pendingDelete:
    case Field::errorMessage:
        followAlerts();
        break;
    default:
        break;
    }
}

void VoiceSettingsRootView::followSection()
{
    const VoiceSettingsSection section = model_.section();
    title_->setText(ui::qtext(title(section)));
    subtitle_->setText(ui::qtext(subtitle(section)));
    pages_->setCurrentWidget(scrollArea(section));
}

void VoiceSettingsRootView::followSheets()
{
    const auto& request = model_.keyCapture();
    const auto& draft = model_.vocabEditor();
    if (request && onScreen_) {
        if (!recorder_ || recorder_->request().id != request->id)
            presentRecorder();
        return;
    }
    if (draft) {
        if (!editor_ || editor_->draft().id != draft->id)
            presentEditor();
        return;
    }
    closeSheet();
}

void VoiceSettingsRootView::presentRecorder()
{
    auto* recorder = new VoiceSettingsKeyRecorder(*model_.keyCapture(), model_);
    recorder->onDismiss = [this] { model_.setKeyCapture(std::nullopt); };
    // One recorder handing over to the next keeps the keys suspended in between.
    const bool handingOver = recorder_ && recorder_->isRecording();
    if (recorder_)
        recorder_->finish(handingOver);
    editor_ = nullptr;
    recorder_ = recorder;
    sheets_->present(recorder, nullptr);
    recorder->start(handingOver);
}

void VoiceSettingsRootView::presentEditor()
{
    const VoiceSettingsVocabDraft draft = *model_.vocabEditor();
    const QString word = draft.row ? ui::qtext(draft.row->entry.word) : QString();
    const QString readings = draft.row ? joinedReadings(draft.row->entry) : QString();
    auto* editor = new VoiceSettingsVocabEditor(
        draft,
        [this, draft](const std::string& typedWord, const std::string& typedReadings) {
            return model_.saveVocab(draft, typedWord, typedReadings);
        },
        word, readings);
    editor->onDismiss = [this] { model_.setVocabEditor(std::nullopt); };
    if (recorder_)
        recorder_->finish();
    recorder_ = nullptr;
    editor_ = editor;
    sheets_->present(editor, editor->wordField());
}

void VoiceSettingsRootView::closeSheet()
{
    if (recorder_)
        recorder_->finish();
    recorder_ = nullptr;
    editor_ = nullptr;
    sheets_->dismiss();
}

void VoiceSettingsRootView::windowHidden()
{
    onScreen_ = false;
    if (recorder_) {
        recorder_->finish();
        recorder_ = nullptr;
        sheets_->dismiss();
    }
}

void VoiceSettingsRootView::windowShown()
{
    onScreen_ = true;
    followSheets();
}

void VoiceSettingsRootView::followAlerts()
{
    // An alert whose field was cleared meanwhile goes away.
    if (alert_
        && ((alertKind_ == Alert::deletion && !model_.pendingDelete())
            || (alertKind_ == Alert::error && !model_.errorMessage()))) {
        QPointer<QMessageBox> closing = alert_;
        alert_ = nullptr;
        alertKind_ = Alert::none;
        closing->hide();
        closing->deleteLater();
    }
    if (alert_)
        return;

    auto* box = new QMessageBox(window());
    // A window of its own: it takes the window's light colours and font only when given them.
    box->setPalette(VoiceSettingsTheme::palette());
    box->setFont(ui::systemFont(13));
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::NoIcon);
    if (const auto& row = model_.pendingDelete()) {
        alertKind_ = Alert::deletion;
        ui::setPlainTexts(*box, u8("単語を削除しますか？"),
            u8("「") + ui::qtext(row->entry.word) + u8("」を単語登録から削除します。"));
        QPushButton* cancel = box->addButton(u8("キャンセル"), QMessageBox::RejectRole);
        QPushButton* remove = box->addButton(u8("削除"), QMessageBox::DestructiveRole);
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        connect(box, &QMessageBox::finished, this, [this, box, remove] {
            if (alert_ != box)
                return;
            alert_ = nullptr;
            alertKind_ = Alert::none;
            box->deleteLater();
            if (box->clickedButton() == remove)
                model_.deleteVocab();
            else
                model_.setPendingDelete(std::nullopt);
        });
    } else if (const auto& message = model_.errorMessage()) {
        alertKind_ = Alert::error;
        ui::setPlainTexts(*box, u8("設定を確認してください"), ui::qtext(*message));
        QPushButton* close = box->addButton(u8("閉じる"), QMessageBox::RejectRole);
        box->setDefaultButton(close);
        box->setEscapeButton(close);
        connect(box, &QMessageBox::finished, this, [this, box] {
            if (alert_ != box)
                return;
            alert_ = nullptr;
            alertKind_ = Alert::none;
            box->deleteLater();
            model_.setErrorMessage(std::nullopt);
        });
    } else {
        delete box;
        return;
    }
    alert_ = box;
    box->open();
}

} // namespace veskaro
