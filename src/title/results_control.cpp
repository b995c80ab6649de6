#include "title/results_control.h"

#include "components/group_collage.h"
#include "foundation/registry.h"
#include "foundation/stream.h"
#include "title/search_settings.h"
#include "title/title_buttons.h"

#include <new>

QVCDisplayObject* ResultsControl::Create() { return new (std::nothrow) ResultsControl; }

ResultsControl::~ResultsControl() {
    SearchSettings* settings = GetSearchSettings();
    if (settings != nullptr && settings->GetResultsControl() == this) settings->SetResultsControl(nullptr);
}

i16 ResultsControl::Load(QVCStream* stream, QVCPanelObject* owner, const QVCClassName& className) {
    if (!QVCDisplayObject::Load(stream, owner, className)) return 0;
    for (i32& id : m_IndicatorIds) id = ReadOptionalNumber(*stream);
    for (i32& id : m_OptionIds) id = ReadOptionalNumber(*stream);
    m_ListId = ReadOptionalNumber(*stream);
    return stream->HadShortRead() ? 0 : 1;
}

i16 ResultsControl::Prepare() {
    if (SearchSettings* settings = GetSearchSettings()) settings->SetResultsControl(this);
    return 1;
}

i32 ResultsControl::OnNotify(i32, QVCDisplayObject*) { return 0; }

void ResultsControl::RefreshResults() {}
