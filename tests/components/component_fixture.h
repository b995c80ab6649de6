#pragma once

// Shared pieces of the components' tests: a host whose timers and key states the test drives, and a
// partner that records what it is told.

#include "components/component_host.h"
#include "engine/base_object.h"
#include "engine/display_object.h"

#include <map>
#include <string>
#include <vector>

namespace componenttest {

class FakeHost : public QVCComponentHost {
public:
    FakeHost() { m_Previous = SetComponentHost(this); }
    ~FakeHost() override { SetComponentHost(m_Previous); }
    bool StartTimer(QVCObject* owner, i32* outSlot, u32 periodMs) override {
        m_Calls.push_back("start " + std::to_string(periodMs));
        m_Running[owner] = periodMs;
        if (outSlot) *outSlot = 3;
        return true;
    }
    bool StopTimer(QVCObject* owner, i32) override {
        m_Calls.push_back("stop");
        return m_Running.erase(owner) > 0;
    }
    i16 GetAsyncKeyState(u32 vk) override { return m_Down.count(vk) ? i16(-32768) : 0; }
    i16 GetKeyState(u32 vk) override { return GetAsyncKeyState(vk); }

    std::vector<std::string> m_Calls;
    std::map<QVCObject*, u32> m_Running;
    std::map<u32, bool> m_Down;
    QVCComponentHost* m_Previous = nullptr;
};

// Records partner notifications as "code value".
class RecordingPartner : public QVCDisplayObject {
public:
    i16 OnPartnerNotify(u32 code, u32, u32 value, u32) override {
        m_Codes.push_back(std::to_string(code) + " " + std::to_string(value));
        return 1;
    }
    std::vector<std::string> m_Codes;
};

// Counts the firings of an event that pass the value its subscription filters on.
class FilterWatch : public QVCObject {
public:
    FilterWatch(const QVCEventName& event, u16 value) : m_Record(SubscribeToEvent(this, event, value, nullptr)) {}
    FilterWatch(const FilterWatch&) = delete;
    FilterWatch& operator=(const FilterWatch&) = delete;
    ~FilterWatch() override {
        if (m_Record != nullptr) Unsubscribe(m_Record);
    }
    void OnPostNotify(QVCSubscription*, void*) override { ++m_Heard; }

    QVCSubscription* m_Record;
    int m_Heard = 0;
};

// Fires through the call and answers whether a subscription to the class heard it once and one to another
// class did not.
template <class Fire>
bool FiresWithClassFilter(const QVCEventName& event, u16 classId, Fire fire) {
    FilterWatch mine(event, classId), other(event, static_cast<u16>(classId + 1));
    fire();
    return mine.m_Heard == 1 && other.m_Heard == 0;
}

} // namespace componenttest
