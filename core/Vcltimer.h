// The interval timer in fractional seconds, for pollers that need better than
// whole seconds (order pacing, short retries). Its time is local wall-clock
// time built like Kvttimer's MakeTime, plus the milliseconds.
#pragma once

double VclNowSeconds();
double MakeTimeMs(int year, int month, int day, int hour, int minute, int second, int millisecond);

// Interval < 0 is off. The timer also falls due when the clock went back so
// far that the due time lies more than one interval ahead.
struct TVclIntervalTimer {
    double interval = -1.0;
    double due = 0.0;

    void Init();
    void Set(double seconds);
    void Start(double seconds);
    void Restart();
    void Expire();
    void Arm();
    bool IsDue() const;
    // IsDue, and when due re-arms from now.
    bool CheckDue();
};
