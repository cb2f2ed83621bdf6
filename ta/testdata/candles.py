#!/usr/bin/env python3
"""For every candlestick pattern, a short bar sequence that ends in the
pattern and a near miss (the same bars with one price moved) that does not,
found by a seeded search over bars built from typical candle shapes and
judged by the classification and the pattern conditions written out here
from their definitions. Writes candles.txt: pattern name, "match" or "miss",
then open high low close of each bar. Run once; the tests read the file."""
import random

LONG, SHORT, DOJI = 2.0, 0.75, 0.005

def classify(bars):
    bodies = [abs(o - c) for o, h, l, c in bars if o != c]
    avg = sum(bodies) / len(bodies) if bodies else None
    codes = []
    for o, h, l, c in bars:
        colour = 1 if o > c else 2 if o < c else 0
        top, bot = max(o, c), min(o, c); b = top - bot
        body = 3 if avg is not None and b > avg else (1 if b > bot * DOJI else 0)
        r = top * DOJI if colour == 0 else b
        def shadow(s): return 3 if s > r * LONG else 2 if s >= r * SHORT else 1
        codes.append((colour, body, shadow(h - top), shadow(bot - l)))
    return codes

def check(name, bars):
    cd = classify(bars); i = len(bars) - 1
    O = lambda k: bars[k][0]; H = lambda k: bars[k][1]; L = lambda k: bars[k][2]; C = lambda k: bars[k][3]
    top = lambda k: max(O(k), C(k)); bot = lambda k: min(O(k), C(k)); mid = lambda k: (O(k) + C(k)) / 2
    W = lambda k: cd[k][0] == 2; B = lambda k: cd[k][0] == 1
    dj = lambda k: cd[k][1] == 0; sm = lambda k: cd[k][1] == 1; lg = lambda k: cd[k][1] == 3
    ts = lambda k: cd[k][2] == 1; tl = lambda k: cd[k][2] == 3; bs = lambda k: cd[k][3] == 1; bl = lambda k: cd[k][3] == 3
    about = lambda x, y: abs(x - y) < x * DOJI
    gu = lambda k: bot(k) > top(k - 1); gd = lambda k: top(k) < bot(k - 1)
    wu = lambda k: L(k) > H(k - 1); wd = lambda k: H(k) < L(k - 1)
    n = NEED[name]
    if i < n - 1: return False
    t = {
        "fmAbandonedBabyBottom": lambda: W(i) and B(i-2) and lg(i-2) and dj(i-1) and wd(i-1) and wu(i) and C(i) > mid(i-2),
        "fmAbandonedBabyTop": lambda: B(i) and W(i-2) and lg(i-2) and dj(i-1) and wu(i-1) and wd(i) and C(i) < mid(i-2),
        "fmAdvanceBlock": lambda: W(i) and W(i-1) and W(i-2) and C(i-2) < C(i-1) < C(i) and (
            (C(i-2) - O(i-2) > C(i-1) - O(i-1) > C(i) - O(i)) or (not tl(i-2) and tl(i-1) and tl(i))),
        "fmBeltHoldLineBear": lambda: B(i) and lg(i) and O(i) == H(i),
        "fmBeltHoldLineBull": lambda: W(i) and lg(i) and O(i) == L(i),
        "fmCounterAttackBear": lambda: B(i) and W(i-1) and not dj(i) and not dj(i-1) and about(C(i), C(i-1)) and O(i) - C(i-1) >= C(i-1) - O(i-1),
        "fmCounterAttackBull": lambda: W(i) and B(i-1) and not dj(i) and not dj(i-1) and about(C(i), C(i-1)) and C(i-1) - O(i) >= O(i-1) - C(i-1),
        "fmDarkCloudCover": lambda: B(i) and W(i-1) and lg(i-1) and O(i) > H(i-1) and C(i) < mid(i-1),
        "fmEngulfingLineBear": lambda: B(i) and lg(i) and W(i-1) and sm(i-1) and O(i) > C(i-1) and C(i) < O(i-1),
        "fmEngulfingLineBull": lambda: W(i) and lg(i) and B(i-1) and sm(i-1) and O(i) < C(i-1) and C(i) > O(i-1),
        "fmEveningDojiStar": lambda: B(i) and W(i-2) and lg(i-2) and dj(i-1) and gu(i-1) and C(i) < mid(i-2),
        "fmEveningStar": lambda: B(i) and W(i-2) and lg(i-2) and sm(i-1) and gu(i-1) and C(i) < mid(i-2),
        "fmFalling3Method": lambda: B(i) and lg(i) and all(W(k) and sm(k) for k in (i-1, i-2, i-3)) and B(i-4) and lg(i-4)
            and C(i) < C(i-4) < O(i-3) and C(i-3) < C(i-2) < C(i-1) and C(i-1) <= max(O(i), O(i-4)),
        "fmGravestoneDoji": lambda: dj(i) and L(i) == bot(i),
        "fmHammer": lambda: B(i) and not lg(i) and ts(i) and bl(i),
        "fmHangingman": lambda: W(i) and not lg(i) and ts(i) and bl(i),
        "fmHaramiBlack": lambda: sm(i) and B(i-1) and lg(i-1) and C(i-1) < O(i) < O(i-1) and C(i-1) < C(i) < O(i-1),
        "fmHaramiCrossBlack": lambda: dj(i) and B(i-1) and lg(i-1) and C(i-1) < O(i) < O(i-1) and C(i-1) < C(i) < O(i-1),
        "fmHaramiCrossWhite": lambda: dj(i) and W(i-1) and lg(i-1) and O(i-1) < O(i) < C(i-1) and O(i-1) < C(i) < C(i-1),
        "fmHaramiWhite": lambda: sm(i) and W(i-1) and lg(i-1) and O(i-1) < O(i) < C(i-1) and O(i-1) < C(i) < C(i-1),
        "fmHighWave": lambda: sm(i) and (tl(i) or bl(i)),
        "fmInNeckLine": lambda: W(i) and sm(i) and B(i-1) and not dj(i-1) and about(C(i), L(i-1)) and C(i) > L(i-1),
        "fmInvertedHammer": lambda: W(i) and not lg(i) and tl(i) and bs(i),
        "fmLongLeggedDoji": lambda: dj(i) and tl(i) and bl(i),
        "fmMatHoldPattern": lambda: W(i) and not dj(i) and all(B(k) and sm(k) for k in (i-1, i-2, i-3)) and W(i-4) and lg(i-4)
            and gu(i-3) and gu(i) and O(i-3) > O(i-2) > O(i-1),
        "fmMorningDojiStar": lambda: W(i) and not dj(i) and B(i-2) and lg(i-2) and dj(i-1) and gd(i-1) and O(i) > O(i-1) and C(i) > mid(i-2),
        "fmMorningStar": lambda: W(i) and not dj(i) and B(i-2) and lg(i-2) and sm(i-1) and gd(i-1) and O(i) > O(i-1) and C(i) > mid(i-2),
        "fmPiercingLine": lambda: W(i) and not dj(i) and B(i-1) and lg(i-1) and O(i) < C(i-1) and C(i) > mid(i-1),
        "fmRising3Method": lambda: W(i) and lg(i) and all(B(k) and sm(k) for k in (i-1, i-2, i-3)) and W(i-4) and lg(i-4)
            and C(i) > C(i-4) > O(i-3) and C(i-3) > C(i-2) > C(i-1) and C(i-1) >= min(O(i), O(i-4)),
        "fmSeperatingLineBear": lambda: B(i) and W(i-1) and not dj(i) and not dj(i-1) and O(i) == O(i-1),
        "fmSeperatingLineBull": lambda: W(i) and B(i-1) and not dj(i) and not dj(i-1) and O(i) == O(i-1),
        "fmShootingStar": lambda: W(i) and sm(i) and tl(i) and bs(i),
        "fmSideBySideWhiteGapDn": lambda: W(i) and W(i-1) and not dj(i) and cd[i][1] == cd[i-1][1] and gd(i-1) and about(C(i), C(i-1)),
        "fmSideBySideWhiteGapUp": lambda: W(i) and W(i-1) and not dj(i) and cd[i][1] == cd[i-1][1] and gu(i-1) and about(O(i), O(i-1)),
        "fmStalledPattern": lambda: W(i) and sm(i) and W(i-1) and lg(i-1) and about(O(i), C(i-1)),
        "fmTasukiDownsideGap": lambda: W(i) and B(i-1) and B(i-2) and cd[i][1] == cd[i-1][1] and O(i) > C(i-1) and O(i-1) < C(i) < C(i-2) and O(i-1) < C(i-2),
        "fmTasukiUpsideGap": lambda: B(i) and W(i-1) and W(i-2) and cd[i][1] == cd[i-1][1] and O(i) < C(i-1) and C(i-2) < C(i) < O(i-1) and O(i-1) > C(i-2),
        "fmThreeGapsUp": lambda: gu(i) and gu(i-1) and gu(i-2),
        "fmThreeGapsDown": lambda: gd(i) and gd(i-1) and gd(i-2),
        "fmThreeWhiteSoldiers": lambda: all(W(k) and ts(k) and about(H(k), C(k)) for k in (i, i-1, i-2)) and H(i-2) < H(i-1) < H(i),
        "fmThrustingLine": lambda: W(i) and B(i-1) and C(i) > C(i-1) and C(i) < mid(i-1),
        "fmUpsideGap2Crows": lambda: B(i) and B(i-1) and W(i-2) and lg(i-2) and gu(i-1) and C(i) < C(i-1) and O(i) > O(i-1),
    }[name]
    return t()

NEED = dict(zip(
    ["fmAbandonedBabyBottom", "fmAbandonedBabyTop", "fmAdvanceBlock", "fmBeltHoldLineBear", "fmBeltHoldLineBull",
     "fmCounterAttackBear", "fmCounterAttackBull", "fmDarkCloudCover", "fmEngulfingLineBear", "fmEngulfingLineBull",
     "fmEveningDojiStar", "fmEveningStar", "fmFalling3Method", "fmGravestoneDoji", "fmHammer", "fmHangingman",
     "fmHaramiBlack", "fmHaramiCrossBlack", "fmHaramiCrossWhite", "fmHaramiWhite", "fmHighWave", "fmInNeckLine",
     "fmInvertedHammer", "fmLongLeggedDoji", "fmMatHoldPattern", "fmMorningDojiStar", "fmMorningStar", "fmPiercingLine",
     "fmRising3Method", "fmSeperatingLineBear", "fmSeperatingLineBull", "fmShootingStar", "fmSideBySideWhiteGapDn",
     "fmSideBySideWhiteGapUp", "fmStalledPattern", "fmTasukiDownsideGap", "fmTasukiUpsideGap", "fmThreeGapsUp",
     "fmThreeGapsDown", "fmThreeWhiteSoldiers", "fmThrustingLine", "fmUpsideGap2Crows"],
    [3, 3, 3, 1, 1, 2, 2, 2, 2, 2, 3, 3, 5, 1, 1, 1, 2, 2, 2, 2, 1, 2, 1, 1, 5, 3, 3, 2, 5, 2, 2, 1, 3, 3, 2, 3, 3, 4, 4, 3, 2, 3]))

def q(x): return round(x * 4) / 4  # prices on a quarter grid: exact in binary

def random_bar(rng, level):
    shape = rng.choice(["long", "small", "doji", "tiny"])
    body = {"long": rng.choice([4, 5, 6]), "small": rng.choice([1, 1.5]), "doji": 0, "tiny": 0.25}[shape]
    o = q(level + rng.choice([-3, -2, -1, 0, 1, 2, 3]))
    c = o + body * rng.choice([1, -1])
    top, bot = max(o, c), min(o, c)
    h = top + rng.choice([0, 0, 0.25, 1, 3, 6])
    l = bot - rng.choice([0, 0, 0.25, 1, 3, 6])
    return (o, h, l, c)

# Five-bar patterns are too rare for the search; they start from a sequence
# written by hand (still judged by check()).
SEEDS = {
    "fmFalling3Method": [(110, 110.25, 104, 104), (105, 106.25, 104.75, 106), (106, 107.25, 105.75, 107),
                         (107, 108.25, 106.75, 108), (109, 109.25, 102.75, 103)],
    "fmRising3Method": [(100, 106.25, 99.75, 106), (105, 105.25, 103.75, 104), (104, 104.25, 102.75, 103),
                        (103, 103.25, 101.75, 102), (101, 107.25, 100.75, 107)],
    "fmMatHoldPattern": [(100, 106.25, 99.75, 106), (108, 108.25, 106.75, 107), (107.5, 107.75, 106.25, 106.5),
                         (107, 107.25, 105.75, 106), (107.5, 113.25, 107.25, 113)],
}

def search(name, rng):
    if name in SEEDS:
        assert check(name, SEEDS[name]), name
        return SEEDS[name]
    n = NEED[name]
    for size in range(n, n + 3):  # as few extra bars as the averages allow
        for _ in range(400000 // (n + 1)):
            level = 100.0; bars = []
            for _ in range(size):
                b = random_bar(rng, level + rng.choice([-8, -4, 0, 4, 8]))
                bars.append(b); level = b[3]
            if check(name, bars):
                return bars
    raise SystemExit("no sequence for " + name)

def near_miss(name, bars, rng):
    i = len(bars) - 1
    for _ in range(10000):
        k = rng.randrange(len(bars)); f = rng.randrange(4)
        moved = [list(b) for b in bars]
        step = rng.choice([0.25, 0.5, 1, 2, 4, 8]) if _ > 2000 else rng.choice([0.25, 0.5, 1])
        moved[k][f] = q(moved[k][f] + step * rng.choice([1, -1]))
        o, h, l, c = moved[k]
        if h < max(o, c) or l > min(o, c): continue
        moved = [tuple(b) for b in moved]
        if not check(name, moved): return moved
    raise SystemExit("no near miss for " + name)

rng = random.Random(42)
with open("candles.txt", "w") as f:
    for name in NEED:
        bars = search(name, rng)
        for kind, seq in (("match", bars), ("miss", near_miss(name, bars, rng))):
            f.write("%s %s %s\n" % (name, kind, " ".join("%g %g %g %g" % b for b in seq)))
