#pragma once

// The random tour: a deck over the "Tour" catalogue deals its places in random order without repeats, and
// a "TourSpot" on the tour page follows a link to each in turn.

#include "engine/display_object.h"
#include "foundation/types.h"

class ObjectCatalog;
class TourRecord;

// The C library's generator as the original's compiler had it, so that a seed deals the same order.
void MsvcSrand(u32 seed);
i32 MsvcRand();

class ShuffleDeck {
public:
    using Clock = i64 (*)();

    // The catalogue is not owned.
    explicit ShuffleDeck(const ObjectCatalog* catalog);
    ShuffleDeck(const ShuffleDeck&) = delete;
    ShuffleDeck& operator=(const ShuffleDeck&) = delete;
    ~ShuffleDeck() { delete[] m_Indexes; }

    // Every entry back in the deck; a catalogue without entries changes nothing.
    void Reset();
    // A random remaining entry's record, taken out of the deck (the caller owns it); null when the deck
    // is empty or the record cannot be read. The generator is seeded with the time in seconds first.
    TourRecord* Draw();
    void RemoveAt(i32 k);
    i32 GetRemaining() const { return m_Remaining; }
    // The seconds the generator is seeded with; the time of day unless a test sets another.
    void SetClock(Clock clock) { m_Clock = clock; }

private:
    const ObjectCatalog* m_Catalog;
    i32 m_Remaining = 0;
    i32* m_Indexes = nullptr; // owned; the first m_Remaining are still to be dealt
    Clock m_Clock;
};

// Shows the tour's places one after another: one at once, each for its display time, then closes its
// page when the deck is dealt.
class TourSpot : public QVCDisplayObject {
public:
    ~TourSpot() override;
    i16 Open() override;
    i16 OnTimer(const QVCTimerMessage* message) override;

private:
    i16 Step();
    void StopTimers();

    i32 m_Timer = 0;
    u16 m_Running = 0;
};

// Registers "TourSpot"; called by the title's name table.
void RegisterTourClasses();
