#!/usr/bin/env python3
"""Golden values for the library's indicators, computed from the fixture bars
straight from each indicator's definition: every window is summed afresh (no
running sums, no queues), in plain Python. Writes golden.txt, one series a
line: name, first valid index, size, then the values from the first valid
index on. Run once after changing the fixture; the tests read golden.txt."""
import math

def load(name):
    rows = [l.strip().split(",") for l in open(name)][1:]
    cols = list(zip(*[[float(x) for x in r] for r in rows]))
    return [list(c) for c in cols]

D = dict(zip(["date", "open", "high", "low", "close", "volume", "oi"], load("daily.csv")))
M = dict(zip(["date", "open", "high", "low", "close", "volume", "oi"], load("minute.csv")))
B = dict(zip(["a", "d", "av", "dv"], load("breadth.csv")))
out = []

def emit(name, values, fv, size=None):
    size = len(values) if size is None else size
    out.append("%s %d %d %s" % (name, fv, size, " ".join(repr(float(v)) for v in values[fv:size])))

def zeros(n): return [0.0] * n
def mean(v): return sum(v) / len(v)
def k_of(p): return 2.0 / (p + 1.0)

# --- moving averages ---------------------------------------------------------
def sma(x, n, s=0):
    y = zeros(len(x))
    for i in range(s + n - 1, len(x)): y[i] = sum(x[i - n + 1:i + 1]) / n
    return y, s + n - 1

def ema(x, p, s=0):
    y = zeros(len(x)); k = k_of(p)
    if s < len(x):
        y[s] = x[s]
        for i in range(s + 1, len(x)): y[i] = k * x[i] + (1 - k) * y[i - 1]
    return y, s

def wma(x, n):
    y = zeros(len(x)); den = n * (n + 1) // 2
    for i in range(n - 1, len(x)): y[i] = sum((k + 1) * x[i - n + 1 + k] for k in range(n)) / den
    return y, n - 1

def welles(x, n, s=0, average=True):
    y = zeros(len(x)); f = s + n - 1
    if f < len(x):
        tot = sum(x[s:f + 1]); y[f] = tot / n if average else tot
        for i in range(f + 1, len(x)):
            y[i] = ((n - 1) * y[i - 1] + x[i]) / n if average else y[i - 1] - y[i - 1] / n + x[i]
    return y, f

def trima(x, n):
    p1, p2 = ((n + 1) // 2, (n + 1) // 2) if n % 2 else (n // 2, n // 2 + 1)
    a, f1 = sma(x, p1)
    b, f2 = sma(a, p2, f1)
    return b, f2

def fit(vals):
    n = len(vals)
    if n == 1: return 0.0, vals[0]
    sx = sum(range(1, n + 1)); sy = sum(vals); sxy = sum((k + 1) * v for k, v in enumerate(vals)); sxx = sum(k * k for k in range(1, n + 1))
    slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
    return slope, (sy - slope * sx) / n

def lsqr(x, n):
    y = zeros(len(x))
    for i in range(n - 1, len(x)):
        m, b = fit(x[i - n + 1:i + 1]); y[i] = m * (n + 1) + b
    return y, n - 1

def zlema(x, p):
    lag = int(max((p - 1) / 2, 1)); c = lag; k = k_of(p); y = zeros(len(x))
    y[c - 1] = x[0]
    for i in range(c, len(x)): y[i] = k * (2 * x[i] - x[i - lag]) + (1 - k) * y[i - 1]
    return y, c - 1

def cmo(x, n, s=0):
    y = zeros(len(x))
    for i in range(s + n, len(x)):
        d = [x[j] - x[j - 1] for j in range(i - n + 1, i + 1)]
        up = sum(v for v in d if v > 0); dn = sum(-v for v in d if v < 0)
        y[i] = (up - dn) / (up + dn) * 100 if up + dn else 0.0
    return y, s + n

def vidya(x, m, n):
    c, _ = cmo(x, m); s = 13 if m == 9 else 0; a = s + m; y = zeros(len(x)); y[a - 1] = x[a - 1]
    for i in range(a, len(x)):
        g = (2 / (n + 1)) * abs(c[i]) * 0.01; y[i] = (1 - g) * y[i - 1] + g * x[i]
    return y, a

def tema(x, p):
    k = k_of(p); e1 = e2 = e3 = x[0]; y = zeros(len(x)); y[0] = x[0]
    for i in range(1, len(x)):
        e1 = k * x[i] + (1 - k) * e1; e2 = k * e1 + (1 - k) * e2; e3 = (1 - k) * e3 + k * e2
        y[i] = 3 * e1 - 3 * e2 + e3
    return y, 1

def t3pass(x, p, v):
    k = k_of(p); e = d = x[0]; y = zeros(len(x)); y[0] = x[0]
    for i in range(1, len(x)):
        e = k * x[i] + (1 - k) * e; d = (1 - k) * d + k * e; y[i] = (v + 1) * e - v * d
    return y

def vama(x, vol, n):
    y = zeros(len(x))
    for i in range(n - 1, len(x)):
        V = sum(vol[i - n + 1:i + 1]); S = sum(a * b for a, b in zip(x[i - n + 1:i + 1], vol[i - n + 1:i + 1]))
        if V: y[i] = S / V
    return y, n - 1

def rmi(x, n, m, s0=0):
    s = s0 + m; y = zeros(len(x)); f = s + n - 1
    up = sum(max(x[i] - x[i - m], 0) for i in range(s, f + 1)); dn = sum(max(x[i - m] - x[i], 0) for i in range(s, f + 1))
    U, Dn = up / n, dn / n
    if U + Dn: y[f] = U * 100 / (U + Dn)
    for i in range(f + 1, len(x)):
        g = x[i] - x[i - m]
        if g > 0: Dn = (n - 1) * Dn / n; U = (g + (n - 1) * U) / n
        else: Dn = ((n - 1) * Dn + x[i - m] - x[i]) / n; U = (n - 1) * U / n
        y[i] = U * 100 / (U + Dn) if U + Dn else 0.0
    return y, f

def stoch(x, n, s=0):
    y = zeros(len(x))
    for i in range(s + n - 1, len(x)):
        w = x[i - n + 1:i + 1]; L, H = min(w), max(w)
        y[i] = 100.0 if H == L else (x[i] - L) * 100 / (H - L)
    return y, s + n - 1

def sample_sd(v):
    m = mean(v); q = sum((a - m) ** 2 for a in v) / (len(v) - 1)
    return math.sqrt(q) if q > 0 else 0.0

# --- bars --------------------------------------------------------------------
def true_high(b, i): return b["high"][i] if i == 0 or b["high"][i] > b["close"][i - 1] else b["close"][i - 1]
def true_low(b, i): return b["low"][i] if i == 0 or b["low"][i] < b["close"][i - 1] else b["close"][i - 1]
def true_range(b, i): return true_high(b, i) - true_low(b, i)
def typical(b, i): return (b["high"][i] + b["low"][i] + b["close"][i]) / 3

def tr(b):
    H, L, C = b["high"], b["low"], b["close"]
    return [abs(H[0] - L[0])] + [max(abs(H[i] - L[i]), abs(H[i] - C[i - 1]), abs(L[i] - C[i - 1])) for i in range(1, len(C))]

def di(b, n):
    N = len(b["close"]); pdm = zeros(N); mdm = zeros(N)
    for i in range(1, N):
        up = b["high"][i] - b["high"][i - 1]; dn = b["low"][i - 1] - b["low"][i]
        if (up < 0 and dn < 0) or up == dn: continue
        if up > dn: pdm[i] = up
        else: mdm[i] = dn
    ps, _ = welles(pdm, n, 1, False); ms, _ = welles(mdm, n, 1, False); ts, _ = welles(tr(b), n, 0, False)
    p = zeros(N); m = zeros(N)
    for i in range(n, N):
        if ts[i]: p[i] = ps[i] * 100 / ts[i]; m[i] = ms[i] * 100 / ts[i]
    return p, m

def dx(b, n):
    p, m = di(b, n); y = zeros(len(p))
    for i in range(n, len(p)): y[i] = abs(p[i] - m[i]) * 100 / (p[i] + m[i]) if p[i] != m[i] else 0.0
    return y

def adx(b, n, m):
    y, _ = welles(dx(b, n), m, n); return y

def bar_extremes(b, a, e):
    lo = hi = b["close"][a]
    for i in range(a, e + 1):
        for p in (b["open"][i], b["high"][i], b["low"][i], b["close"][i]):
            if p != 0: lo = min(lo, p)
            hi = max(hi, p)
    return lo, hi

def stoch_osc(b, kp, ks, dp):
    N = len(b["close"]); k = zeros(N); f = kp - 1
    for i in range(f, N):
        lo, hi = bar_extremes(b, i - kp + 1, i)
        k[i] = 100.0 if hi == lo else (b["close"][i] - lo) * 100 / (hi - lo)
    k, _ = ema(k, ks, f); d, _ = ema(k, dp, f)
    return k, d, f

def sar(b, step, mx):
    H, L, C = b["high"], b["low"], b["close"]; N = len(C); out = zeros(N); pos = zeros(N)
    lng = C[1] > C[0]; ep = min(L[0], L[1]) if lng else max(H[0], H[1]); lv = ep; af = step
    for i in range(2, N):
        nxt = min(mx, af + step)
        if lng and C[i] > lv:
            out[i] = lv
            if H[i] > ep: ep = H[i]; af = nxt
            lv = lv + af * (ep - lv); lv = min(lv, L[i], L[i - 1])
        elif lng:
            r = max(ep, H[i], H[i - 1]); out[i] = r; ep = L[i]; lv = r + step * (L[i] - r); lv = max(lv, H[i], H[i - 1]); af = step; lng = False
        elif C[i] >= lv:
            r = min(ep, L[i], L[i - 1]); out[i] = r; ep = H[i]; lv = r + step * (H[i] - r); lv = min(lv, L[i], L[i - 1]); af = step; lng = True
        else:
            out[i] = lv
            if L[i] < ep: ep = L[i]; af = nxt
            lv = lv + af * (ep - lv); lv = max(lv, H[i], H[i - 1])
        pos[i] = 1.0 if lng else -1.0
    return out, pos

def bollinger(b, w, n):
    N = len(b["close"]); tp = [typical(b, i) for i in range(N)]; u = zeros(N); m = zeros(N); l = zeros(N); wd = zeros(N)
    for i in range(n - 1, N):
        win = tp[i - n + 1:i + 1]; m[i] = mean(win); sd = sample_sd(win)
        u[i] = m[i] + w * sd; l[i] = m[i] - w * sd; wd[i] = w * 2 * sd
    return u, m, l, wd

def stderr(v):
    n = len(v)
    if n <= 2: return 0.0
    # The residual sum of squares of the line, summed term by term (the same
    # quantity as Σy² - intercept·Σy - slope·Σxy, without its cancellation).
    m, b = fit(v)
    q = sum((a - (b + m * (k + 1))) ** 2 for k, a in enumerate(v)) / (n - 2)
    return math.sqrt(q) if q > 0 else 0.0

def cov(x, y):
    mx, my = mean(x), mean(y); return sum((a - mx) * (b - my) for a, b in zip(x, y)) / (len(x) - 1)

def run_daily(b, tag):
    C = b["close"]; N = len(C); H, L, O, V = b["high"], b["low"], b["open"], b["volume"]
    emit(tag + "SMA14", *sma(C, 14)); emit(tag + "EMA14", *ema(C, 14.0)); emit(tag + "WMA14", *wma(C, 14))
    emit(tag + "WellesMA14", *welles(C, 14)); emit(tag + "WellesSum14", *welles(C, 14, 0, False))
    emit(tag + "TriangularMA14", *trima(C, 14)); emit(tag + "TriangularMA15", *trima(C, 15))
    emit(tag + "LstSqrMA14", *lsqr(C, 14)); emit(tag + "ZeroLagExpMA14", *zlema(C, 14.0))
    emit(tag + "CMO14", *cmo(C, 14)); emit(tag + "VariableMA14", *vidya(C, 9, 14)); emit(tag + "VIDYA5_14", *vidya(C, 5, 14))
    emit(tag + "TEMA14", *tema(C, 14.0)); emit(tag + "T3Pass5", t3pass(C, 5.0, 0.7), 0)
    t = C
    for _ in range(3): t = t3pass(t, 5.0, 0.7)
    emit(tag + "T3_5x3", t, 0)
    emit(tag + "VolAdjustedMA14", *vama(C, V, 14))
    a, _ = ema(C, 12.0); c, _ = ema(C, 26.0); emit(tag + "PriceOsc12_26", [x - y for x, y in zip(a, c)], 25)
    a, _ = sma(C, 12); c, _ = sma(C, 26)
    emit(tag + "PriceOscPct12_26simple", [(x - y) * 100 / y if x and y else 0.0 for x, y in zip(a, c)], 25)
    fast = slow = C[0]; mac = zeros(N)
    for i in range(1, N): fast = 0.15 * C[i] + 0.85 * fast; slow = 0.075 * C[i] + 0.925 * slow; mac[i] = fast - slow
    emit(tag + "MACD", mac, 1); emit(tag + "MACDsignal9", *ema(mac, 9.0, 1))
    a, _ = sma(C, 6); emit(tag + "BIAS6", [(x - m) / m * 100 if m else 0.0 for x, m in zip(C, a)], 5)
    emit(tag + "RSI14", *rmi(C, 14, 1)); emit(tag + "RMI14_3", *rmi(C, 14, 3)); emit(tag + "Stochastic14", *stoch(C, 14))
    r, f = rmi(C, 14, 1); emit(tag + "StochRSI14", *stoch(r, 14, 14))
    emit(tag + "ROC100_12", [100 * (C[i] - C[i - 12]) / C[i - 12] if i >= 12 else 0.0 for i in range(N)], 12)
    emit(tag + "ROC0_12", [C[i] - C[i - 12] if i >= 12 else 0.0 for i in range(N)], 12)
    for n in (20, 1):
        h = n // 2 + 1; y = zeros(N)
        for j in range(N - h):
            if j + h - n + 1 >= 0: y[j] = C[j] - mean(C[j + h - n + 1:j + h + 1])
        emit(tag + "DPO%d" % n, y, max(n - h - 1, 0), N - h)
    k = k_of(15); e1 = e2 = e3 = C[0]; y = zeros(N)
    for i in range(1, N):
        e1 = k * C[i] + (1 - k) * e1; e2 = k * e1 + (1 - k) * e2; n3 = (1 - k) * e3 + k * e2
        y[i] = (n3 - e3) * 100 / n3 if n3 else 0.0; e3 = n3
    emit(tag + "TRIX15", y, 1)
    def rvi_orig(x, n):
        y = zeros(N); U = Dn = 0.0
        for i in range(9, N):
            sd = sample_sd(x[i - 9:i + 1]); u = sd if x[i] > x[i - 1] else 0.0; d = sd if x[i] < x[i - 1] else 0.0
            if i <= n + 8:
                U += u; Dn += d
                if i < n + 8: continue
                U /= n; Dn /= n
            else:
                U = ((n - 1) * U + u) / n; Dn = ((n - 1) * Dn + d) / n
            y[i] = U * 100 / (U + Dn) if U + Dn else 0.0
        return y
    emit(tag + "RVIoriginal14", rvi_orig(C, 14), 22)
    emit(tag + "RVI14", [(a + b2) / 2 for a, b2 in zip(rvi_orig(H, 14), rvi_orig(L, 14))], 22)
    y = zeros(N)
    for i in range(19, N): y[i] = sample_sd(C[i - 19:i + 1])
    emit(tag + "StdDevMv20", y, 19)
    emit(tag + "StdErrMv14", [stderr(C[i - 13:i + 1]) if i >= 13 else 0.0 for i in range(N)], 13)
    emit(tag + "CovarianceMv10", [cov(C[i - 9:i + 1], V[i - 9:i + 1]) if i >= 9 else 0.0 for i in range(N)], 9)
    def corr(x, y2):
        p = sample_sd(x) * sample_sd(y2); return cov(x, y2) / p if p else 0.0
    emit(tag + "CorCoefMv10", [corr(C[i - 9:i + 1], V[i - 9:i + 1]) if i >= 9 else 0.0 for i in range(N)], 9)
    emit(tag + "RSquared14", [corr(list(range(i - 13, i + 1)), C[i - 13:i + 1]) ** 2 if i >= 13 else 0.0 for i in range(N)], 13)
    emit(tag + "RegressionSlope14", [fit(C[i - 13:i + 1])[0] if i >= 13 else 0.0 for i in range(N)], 13)
    emit(tag + "RegressionIntercept14", [fit(C[i - 13:i + 1])[1] if i >= 13 else 0.0 for i in range(N)], 13)
    y = zeros(N)
    for i in range(28, N):
        S = sum(abs(C[j] - C[j - 1]) / C[j - 1] for j in range(i - 27, i + 1) if C[j - 1] != 0)
        w = C[i - 27:i + 1]; y[i] = (max(w) - min(w)) / S if S else 0.0
    emit(tag + "VHF28", y, 28)
    acc = []; t = 0.0
    for v in C: t += v; acc.append(t)
    emit(tag + "Accumulate", acc, 0)
    a, _ = sma(C, 10); c, _ = sma(O, 10); emit(tag + "LineOsc10", [x - y2 for x, y2 in zip(a, c)], 9)
    k, d, f = stoch_osc(b, 5, 3, 3); emit(tag + "StochOscK", k, f); emit(tag + "StochOscD", d, f)
    y = zeros(N)
    for i in range(13, N):
        hh, ll = max(H[i - 13:i + 1]), min(L[i - 13:i + 1]); y[i] = (hh - C[i]) * 100 / (hh - ll) if hh != ll else 0.0
    emit(tag + "WilliamsR14", y, 13)
    tp3 = [H[i] + L[i] + C[i] for i in range(N)]; y = zeros(N)
    for i in range(13, N):
        w = tp3[i - 13:i + 1]; av = mean(w); md = sum(abs(v - av) for v in w)
        y[i] = (tp3[i] - av) / (md / 14 * 0.015) if md else 0.0
    emit(tag + "CCI14", y, 13)
    r = zeros(N)
    for i in range(1, N): r[i] = true_range(b, i) / (C[i] - C[i - 1]) if C[i] > C[i - 1] else true_range(b, i)
    y, f = stoch(r, 10, 1); y, _ = ema(y, 10.0, f); emit(tag + "RangeIndicator10_10", y, 10)
    y = [C[i] - O[i] for i in range(N)]; emit(tag + "Qstick8", *ema(y, 8.0))
    y = zeros(N); r1 = g1 = r2 = g2 = 0.0
    def fm_ema(prev, v, p): return prev + 2 / (p + 1) * (v - prev)
    for i in range(12, N):
        hh, ll = max(H[i - 12:i + 1]), min(L[i - 12:i + 1]); rel = C[i] - (hh + ll) / 2; rg = hh - ll
        if i == 12: r1 = r2 = rel; g1 = g2 = rg
        else: r1 = fm_ema(r1, rel, 25); g1 = fm_ema(g1, rg, 25); r2 = fm_ema(r2, r1, 2); g2 = fm_ema(g2, g1, 2)
        y[i] = r2 * 100 / (g2 * 0.5) if g2 else 0.0
    emit(tag + "SMI13_25_2", y, 12); emit(tag + "SMIsignal9", *ema(y, 9.0, 12))
    bp = [C[i] - true_low(b, i) for i in range(N)]; trr = [true_range(b, i) for i in range(N)]; y = zeros(N)
    for i in range(28, N):
        v = 0.0
        for n, w in ((7, 4), (14, 2), (28, 1)):
            t2 = mean(trr[i - n + 1:i + 1])
            if t2: v += w * mean(bp[i - n + 1:i + 1]) / t2
        y[i] = v / 7
    emit(tag + "UltimateOsc7_14_28", y, 28)
    emit(tag + "TR", tr(b), 0)
    p, m = di(b, 14); emit(tag + "DIplus14", p, 14); emit(tag + "DIminus14", m, 14)
    emit(tag + "DX14", dx(b, 14), 14); a = adx(b, 14, 14); emit(tag + "ADX14_14", a, 27)
    emit(tag + "ADXR14_14_5", [(a[i] + a[i - 5]) / 2 if i >= 32 else 0.0 for i in range(N)], 32)
    emit(tag + "ATR14", *welles(tr(b), 14))
    a = adx(b, 14, 14); adxr = [(a[i] + a[i - 14]) / 2 if i >= 41 else 0.0 for i in range(N)]
    K = 50 / math.sqrt(2000) / (25 + 150) * 100; y = zeros(N)
    atr = mean([true_range(b, i) for i in range(28, 42)]); y[41] = K * adxr[41] * atr
    for i in range(42, N): atr = (true_range(b, i) + 13 * atr) / 14; y[i] = K * adxr[i] * atr
    emit(tag + "CSIndex14", y, 41)
    s, pos = sar(b, 0.02, 0.2); emit(tag + "SAR", s, 2); emit(tag + "SARposition", pos, 2)
    si = zeros(N)
    for i in range(1, N):
        A = abs(H[i] - C[i - 1]); Bq = abs(L[i] - C[i - 1]); Cq = H[i] - L[i]; Dq = abs(C[i - 1] - O[i - 1]) / 4
        R = A - Bq / 2 + Dq if A >= Bq and A >= Cq else (Bq - A / 2 + Dq if Bq >= A and Bq >= Cq else Cq + Dq)
        if R: si[i] = (C[i] - C[i - 1] + (C[i] - O[i]) / 2 + (C[i - 1] - O[i - 1]) / 4) / R * 50 * max(A, Bq) / 3.0
    emit(tag + "SwingIndex3", si, 1)
    acc = list(si)
    for i in range(2, N): acc[i] += acc[i - 1]
    emit(tag + "AccumSwingIndex3", acc, 1)
    rng, _ = welles(tr(b), 7); rng = [v * 3.0 if i >= 6 else 0.0 for i, v in enumerate(rng)]
    a0 = 5; sic = zeros(N); stop = zeros(N); posn = zeros(N); cur = C[a0]; sic[a0] = cur; lng = False
    for i in range(a0 + 1, N):
        if lng:
            stop[i] = cur - rng[i - 1]
            if C[i] > cur: cur = C[i]
            if C[i] < stop[i]: cur = C[i]; posn[i] = -1; lng = False
        else:
            stop[i] = cur + rng[i - 1]
            if C[i] < cur: cur = C[i]
            if C[i] > stop[i]: cur = C[i]; posn[i] = 1; lng = True
        sic[i] = cur
    emit(tag + "VolatilitySIC", sic, 5); emit(tag + "VolatilityRange", rng, 6); emit(tag + "VolatilityStop", stop, 6); emit(tag + "VolatilityPosition", posn, 6)
    r = [H[0] - L[0]] + [max(H[i] - L[i], C[i - 1] - L[i]) for i in range(1, N)]; hi = zeros(N); lo = zeros(N)
    lowterm = zeros(10); highterm = zeros(10)  # a zero mean range keeps the term of the bar before
    for q in range(10, N):
        for j in range(1, 10):
            av = mean(r[q - j - 1:q])
            if av:
                lowterm[j] = (H[q - j] - L[q]) / (math.sqrt(j + 1) * av); highterm[j] = (H[q] - L[q - j]) / (math.sqrt(j + 1) * av)
        lo[q] = max(lowterm); hi[q] = max(highterm)
    emit(tag + "RWIhigh10", hi, 10); emit(tag + "RWIlow10", lo, 10)
    u, m, l, wd = bollinger(b, 2.0, 20); emit(tag + "BollingerUpper", u, 19); emit(tag + "BollingerMiddle", m, 19); emit(tag + "BollingerLower", l, 19); emit(tag + "BollingerWidth", wd, 19)
    pu = zeros(N); pl = zeros(N); pw = zeros(N)
    for i in range(26, N):
        sh = fit(H[i - 13:i + 1])[0]; sl = fit(L[i - 13:i + 1])[0]
        U = max(H[i - j] + j * sh for j in range(14)); Lq = min(L[i - j] + j * sl for j in range(14))
        pu[i] = U; pl[i] = Lq; pw[i] = (U - Lq) * 200 / (U + Lq) if U + Lq else 0.0
    emit(tag + "ProjectionUpper14", pu, 26); emit(tag + "ProjectionLower14", pl, 26); emit(tag + "ProjectionBandwidth14", pw, 26)
    mid, _ = lsqr(C, 14); eu = zeros(N); el = zeros(N)
    for i in range(13, N): e = 2.0 * stderr(C[i - 13:i + 1]); eu[i] = mid[i] + e; el[i] = mid[i] - e
    emit(tag + "StdErrUpper14", eu, 13); emit(tag + "StdErrLower14", el, 13)
    k = k_of(10); r = [H[0] - L[0]]
    for i in range(1, N): r.append((H[i] - L[i]) * k + (1 - k) * r[-1])
    emit(tag + "ChaikinVolatility10", [100 * (r[i] - r[i - 10]) / r[i - 10] if i >= 10 and r[i - 10] else 0.0 for i in range(N)], 10)
    y = zeros(N)
    for i in range(1, N): y[i] = y[i - 1] + (V[i] if C[i] > C[i - 1] else -V[i] if C[i] < C[i - 1] else 0.0)
    emit(tag + "OBV", y, 1)
    y = zeros(N); vv = 0; amt = 0.0
    for i in range(N):
        vv = int(vv + V[i]); amt += (H[i] + L[i] + C[i]) / 3 * V[i]
        if vv: y[i] = amt / vv
    emit(tag + "VWAP", y, 0)
    y = zeros(N)
    for i in range(N):
        f = ((C[i] - L[i]) - (H[i] - C[i])) / (H[i] - L[i]) if H[i] != L[i] else (1.0 if i == 0 or C[i] >= C[i - 1] else -1.0)
        y[i] = (y[i - 1] if i else 0.0) + f * V[i]
    emit(tag + "AccumDist", y, 0)
    tpv = [typical(b, i) for i in range(N)]; y = zeros(N)
    for i in range(14, N):
        pos_ = sum(tpv[j] * V[j] for j in range(i - 13, i + 1) if tpv[j] > tpv[j - 1]); neg = sum(tpv[j] * V[j] for j in range(i - 13, i + 1) if tpv[j] < tpv[j - 1])
        y[i] = 100 - 100 / (pos_ / neg + 1) if neg else 0.0
    emit(tag + "MoneyFlowIndex14", y, 14)
    y = zeros(N)
    for i in range(1, N):
        up = C[i] >= C[i - 1]; vu = V[i] >= V[i - 1]; y[i] = (1 if vu else 2) if up else (4 if vu else 3)
    emit(tag + "PVrank", y, 1)
    y = zeros(N)
    for i in range(1, N): y[i] = y[i - 1] + ((C[i] - C[i - 1]) * V[i] / C[i - 1] if C[i - 1] else 0.0)
    emit(tag + "PVT", y, 1)
    y = zeros(N)
    for i in range(1, N):
        ch = C[i] - min(L[i], C[i - 1]) if C[i] > C[i - 1] else (-(max(H[i], C[i - 1]) - C[i]) if C[i] < C[i - 1] else 0.0)
        y[i] = y[i - 1] + ch
    emit(tag + "WilliamsAD", y, 1)
    # Klinger's oscillator (34 and 55 bars) and its 13-bar signal. A bar's trend
    # is the direction of its high + low + close (a flat bar keeps the last),
    # its move the range, summed since the trend last turned; its force is
    # |2 * move / sum - 1| * volume * trend * 100, from the bar after the first
    # that has a trend.
    S3 = [H[i] + L[i] + C[i] for i in range(N)]
    i = 1; trend = 0
    while i < N and trend == 0:
        trend = (S3[i] > S3[i - 1]) - (S3[i] < S3[i - 1]); i += 1
    first = i; force = zeros(N); cm = 0.0
    for j in range(first, N):
        d = (S3[j] > S3[j - 1]) - (S3[j] < S3[j - 1]); t = d if d else trend; move = H[j] - L[j]
        cm = move + ((H[j - 1] - L[j - 1]) if t != trend else cm); trend = t
        force[j] = abs(2 * move / cm - 1) * V[j] * t * 100 if cm else 0.0
    a, _ = ema(force, 34.0, first); c, _ = ema(force, 55.0, first)
    ko = [x - y if k > first else 0.0 for k, (x, y) in enumerate(zip(a, c))]
    emit(tag + "KO", ko, first + 1); emit(tag + "KOsignal13", *ema(ko, 13.0, first + 1))
    emit(tag + "TypicalPrices", [typical(b, i) for i in range(N)], 0)
    emit(tag + "AvgPrices", [(O[i] + H[i] + L[i] + C[i]) / 4 if O[i] else (H[i] + L[i] + C[i]) / 3 for i in range(N)], 0)
    emit(tag + "WeightedCloses", [(H[i] + L[i] + 2 * C[i]) / 4 for i in range(N)], 0)

run_daily(D, "daily.")
run_daily(M, "minute.")

A, Dc, AV, DV = B["a"], B["d"], B["av"], B["dv"]; N = len(A)
diff = [a - d for a, d in zip(A, Dc)]
emit("breadth.ADIssues", diff, 0)
acc = []; t = 0.0
for v in diff: t += v; acc.append(t)
emit("breadth.ADLine", acc, 1)
emit("breadth.ADLineBreadth", [a / (a + d) if a + d else 0.0 for a, d in zip(A, Dc)], 0)
f_, _ = ema(diff, 19.0); s_, _ = ema(diff, 39.0); osc = [x - y for x, y in zip(f_, s_)]
emit("breadth.McClellanOscillator19_39", osc, 0)
acc = []; t = 0.0
for v in osc: t += v; acc.append(t)
emit("breadth.McClellanSummation19_39", acc, 0)
y = zeros(N)
for i in range(9, N):
    ai, di_, av, dv = (sum(x[i - 9:i + 1]) for x in (A, Dc, AV, DV))
    if di_ and av and dv: y[i] = (ai / di_) / (av / dv)
emit("breadth.Open10TRIN", y, 9)
emit("breadth.OverBoughtSold", ema(diff, 10.0)[0], 0)
emit("breadth.STIX11", ema([a * 100 / (a + d) if a + d else 0.0 for a, d in zip(A, Dc)], 11.0)[0], 0)
emit("breadth.TRIN", [(a / d) / (av / dv) if a and d and av and dv else 0.0 for a, d, av, dv in zip(A, Dc, AV, DV)], 0)
emit("breadth.UpDownRatio", [a / d if d else 0.0 for a, d in zip(A, Dc)], 0)
emit("breadth.UpDownVolume", [a - d for a, d in zip(AV, DV)], 0)

with open("golden.txt", "w") as f:
    f.write("\n".join(out) + "\n")
