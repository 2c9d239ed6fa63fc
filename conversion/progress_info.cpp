// The run state: phases, counts and percent, and the redraw and message pumping of the progress
// dialog while a run is busy. Counts advance whether or not a dialog is attached.
#include "conversion/progress_info.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "conversion/conversion_strings.h"

namespace {

constexpr int kBarControl = 1169;
constexpr int kPercentControl = 1168;

// Invalidates one control of the dialog; a missing control is skipped.
void InvalidateControl(HWND dialog, int id, BOOL erase) {
    HWND item = ::GetDlgItem(dialog, id);
    if (item != nullptr) {
        ::InvalidateRect(item, nullptr, erase);
    }
}

}  // namespace

void CProgressInfo::Begin(int total, int keepFlags) {
    m_count = 0;
    m_total = total;
    m_percentText.Empty();
    m_percent = 0;
    m_lastPercent = 0;
    m_samePercentFrom = 0;
    m_samePercentUntil = 0;
    if (!keepFlags) {
        m_stop = 0;
        m_done = 0;
    }
    if (total == 0 || m_dialogWindow == nullptr) {
        return;
    }
    LoadPercentFormat();
    RedrawProgress(TRUE);
}

void CProgressInfo::ShowCount() {
    const auto count = static_cast<unsigned>(m_count);
    if (count < m_samePercentFrom || count >= m_samePercentUntil) {
        UpdatePercent();
    }
    if (m_dialogWindow == nullptr || m_percent == m_lastPercent) {
        return;
    }
    LoadPercentFormat();
    RedrawProgress(FALSE);
    m_lastPercent = m_percent;
}

namespace {

// The percent shown for a count of the total: never falls as the count grows.
int PercentOf(uint64_t count, unsigned total) {
    return static_cast<int>(std::floor(static_cast<double>(count) / static_cast<double>(total) * 100.0));
}

}  // namespace

// A record steps the count many times for each percent: the percent is computed again only once
// the count leaves the counts known to show the same percent, which are found here.
void CProgressInfo::UpdatePercent() {
    const auto count = static_cast<unsigned>(m_count);
    const auto total = static_cast<unsigned>(m_total);
    m_percent = PercentOf(count, total);
    // The first count of the next percent: near (percent + 1) hundredths of the total, then
    // moved to the exact border of the rounded percent.
    uint64_t next = std::max<uint64_t>(count + uint64_t{1}, (uint64_t(m_percent) + 1) * total / 100);
    while (PercentOf(next, total) <= m_percent) ++next;
    while (next > count + uint64_t{1} && PercentOf(next - 1, total) > m_percent) --next;
    m_samePercentFrom = count;
    m_samePercentUntil = next;
}

// Redraws the bar and the percent field, letting one waiting message through after each.
void CProgressInfo::RedrawProgress(BOOL erase) {
    HWND dialog = m_dialogWindow;
    InvalidateControl(dialog, kBarControl, erase);
    PumpMessage();
    m_percentText.Format(static_cast<LPCSTR>(m_percentFormat), m_percent);
    InvalidateControl(dialog, kPercentControl, erase);
    PumpMessage();
}

void CProgressInfo::LoadPercentFormat() {
    if (m_percentFormat.IsEmpty()) {
        m_percentFormat = ConvLoadString(kStrPercentFormat);
    }
}

void CProgressInfo::SetPhase(int phase) {
    HWND dialog = m_dialogWindow;
    if (dialog == nullptr || ::GetDlgItem(dialog, kBarControl) == nullptr) {
        return;
    }
    if (phase >= kPhaseElements && phase <= kPhaseFinished) {
        m_phaseText = ConvLoadString(kStrPhaseElements + phase, 128);
    } else {
        m_phaseText.Empty();
    }
    InvalidateControl(dialog, kBarControl, TRUE);
}

void CProgressInfo::PumpMessage() {
    HWND dialog = m_dialogWindow;
    if (dialog == nullptr) {
        return;
    }
    MSG msg;
    if (::PeekMessageA(&msg, dialog, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

void CProgressInfo::DetachDialog() {
    m_dialog = nullptr;
    m_dialogWindow = nullptr;
    m_errors.ForgetWindow();
}

void CProgressInfo::SetSkip(int value) {
    m_skip = value;
    if (value != 0) {
        m_errors.SetRememberedSkip(value);
    }
}
