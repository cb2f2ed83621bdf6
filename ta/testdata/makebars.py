#!/usr/bin/env python3
"""Writes the fixture bars: real-looking daily and one-minute bars of a Hong
Kong stock (random walk, fixed seed, prices to the 0.01, whole volumes) with
hand-made stretches the indicators must survive: a flat run, bars with high
equal to low, a zero open, only-rising and only-falling runs and gaps; and
daily market breadth counts. Run once; the outputs are committed."""
import random

def daily_dates(n):
    # Library dates of trading days from 2023-01-03 at 16:00, weekends skipped.
    day = 44929  # 2023-01-03
    out = []
    while len(out) < n:
        if (day + 693593) % 7 < 5:
            out.append(day + 16 / 24)
        day += 1
    return out

def walk(rng, n, price, step):
    rows = []
    for i in range(n):
        o = round(price + rng.uniform(-step, step), 2)
        c = round(o + rng.uniform(-2 * step, 2 * step), 2)
        h = round(max(o, c) + rng.uniform(0, step), 2)
        l = round(min(o, c) - rng.uniform(0, step), 2)
        v = rng.randrange(1000, 90000) * 100
        oi = rng.randrange(0, 5000)
        rows.append([o, h, l, c, v, oi])
        price = c
    return rows

def special(rows):
    # A flat run of 25 bars.
    for i in range(120, 145):
        rows[i] = [50.0, 50.0, 50.0, 50.0, 300000, 10]
    # High equal to low on single bars, a zero open.
    rows[150][1] = rows[150][2] = rows[150][0] = rows[150][3]
    rows[151][0] = 0.0
    # Rising and falling runs.
    base = rows[159][3]
    for k, i in enumerate(range(160, 180)):
        c = round(base + 0.5 * (k + 1), 2)
        rows[i] = [round(c - 0.3, 2), round(c + 0.1, 2), round(c - 0.4, 2), c, 200000 + 1000 * k, 20]
    base = rows[179][3]
    for k, i in enumerate(range(180, 200)):
        c = round(base - 0.4 * (k + 1), 2)
        rows[i] = [round(c + 0.3, 2), round(c + 0.4, 2), round(c - 0.1, 2), c, 250000 - 1000 * k, 30]
    # A gap up and a gap down.
    for i in range(200, 260):
        shift = 5.0 if i < 230 else 1.0
        rows[i] = [round(x + shift, 2) for x in rows[i][:4]] + rows[i][4:]

def main():
    rng = random.Random(20261213)
    days = walk(rng, 300, 48.0, 0.6)
    special(days)
    with open("daily.csv", "w") as f:
        f.write("date,open,high,low,close,volume,openinterest\n")
        for d, r in zip(daily_dates(300), days):
            f.write("%.10f,%.2f,%.2f,%.2f,%.2f,%d,%d\n" % (d, *r))
    minutes = walk(rng, 240, 18.2, 0.03)
    with open("minute.csv", "w") as f:
        f.write("date,open,high,low,close,volume,openinterest\n")
        for i, r in enumerate(minutes):
            minute = 9 * 60 + 30 + i + (60 if i >= 150 else 0)  # lunch break 12:00-13:00
            f.write("%.10f,%.2f,%.2f,%.2f,%.2f,%d,%d\n" % (45296 + minute * 60 / 86400, *r))
    with open("breadth.csv", "w") as f:
        f.write("advancing,declining,advancingvolume,decliningvolume\n")
        for i in range(60):
            a, d = rng.randrange(200, 1400), rng.randrange(200, 1400)
            av, dv = rng.randrange(1, 900) * 1e6, rng.randrange(1, 900) * 1e6
            if i == 17:
                d = 0  # a day without declines
            f.write("%d,%d,%d,%d\n" % (a, d, av, dv))

main()
