#pragma once

#include "foundation/types.h"

// Paces the steps of a modal effect (a slide) over the display frames. Step k of n is due (k - 1) / n of
// the way through the effect, and at each display frame the step that the time has reached is the one
// drawn: the steps it passed are skipped, the last one is always drawn. The effect lasts what its steps
// ask for, at least a display frame a step, but its number of steps never makes it last longer than
// kLongestMs. A frame waited for counts as a display frame's time even where the clock stands still, so
// that an effect always ends.
class QVCEffectPace {
public:
    static constexpr u32 kFrameMs = 16;     // a display frame at 60 Hz
    static constexpr u32 kLongestMs = 1000; // the longest the number of steps can make an effect

    // steps from 1; stepMs: what the effect asks for each step (0: a display frame).
    explicit QVCEffectPace(i32 steps, u32 stepMs = 0);

    i32 GetSteps() const { return m_Steps; }
    u32 GetDuration() const { return m_Duration; }

    // Asked for each step in order, from 1: waits (wait() waits one display frame) until the step is due,
    // then answers whether it is to be drawn (false: the next step is due as well).
    template <class Wait>
    bool Draws(i32 step, Wait&& wait) {
        while (!IsDue(step)) Waited(wait);
        return step >= m_Steps || !IsDue(step + 1);
    }
    // After the last step: the effect's time runs out, so that the last step is seen for its share.
    template <class Wait>
    void Finish(Wait&& wait) {
        while (Elapsed() < m_Duration) Waited(wait);
    }

private:
    template <class Wait>
    void Waited(Wait& wait) {
        wait();
        ++m_Frames;
    }
    bool IsDue(i32 step) const;
    u32 Elapsed() const;

    i32 m_Steps = 1;
    u32 m_Duration = 0;
    u32 m_Start = 0;
    u32 m_Frames = 0; // display frames waited for
};

// One display frame between the steps of an effect that plays on while sound plays: the sound channels
// are serviced and a waiting wave-out "done" message goes to the sound output (and nothing else: input
// waits for the effect to end), then the screen is shown and the next display frame waited for. The look
// at the queue also ends the program on a termination signal.
void WaitFrameServingSound();
