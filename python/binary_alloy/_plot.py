"""The pictures, drawn with matplotlib from what the engine lays out."""

import numpy as np

# One colour per phase, as the programs' G-X and amount pictures have them.
CURVE_COLOURS = ["#1f5fa8", "#c0392b", "#2e8b57", "#d2691e", "#7b3fa0",
                 "#008b8b", "#b8860b", "#e75480", "#556b2f", "#4682b4"]

# The programs lay a picture out on a page of 900 x 650 pixels, 100 to the
# inch; a pixel of the page is 0.72 points.
_POINTS_PER_PIXEL = 0.72


def _pyplot():
    try:
        import matplotlib.pyplot as plt
    except ImportError:  # pragma: no cover - matplotlib is optional
        raise ImportError("plot() needs matplotlib (Debian: python3-matplotlib)") from None
    return plt


def _axes(ax, figsize=(9, 6.5)):
    if ax is not None:
        return ax
    plt = _pyplot()
    fig, ax = plt.subplots(figsize=figsize)
    fig.subplots_adjust(bottom=0.17)  # the key below the axes
    return ax


def _finish(ax, xlabel, ylabel, title):
    """Labels, a light grid and the key below the axes."""
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.grid(color="#e0e0e0")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.1), ncol=5, frameon=False, fontsize="small")
    return ax


def diagram(layout, ax=None):
    """The labelled phase diagram.  Without an Axes, a figure of the
    programs' page with the plotting area where they put it, so that every
    name sits where the programs' layout found room for it."""
    if ax is None:
        plt = _pyplot()
        width, height = layout["page"]
        fig = plt.figure(figsize=(width / 100, height / 100))
        f = layout["frame"]
        ax = fig.add_axes([f["left"] / width, 1 - f["bottom"] / height,
                           (f["right"] - f["left"]) / width, (f["bottom"] - f["top"]) / height])
    from matplotlib.patches import Polygon

    for field in layout["fields"]:
        for polygon in field["polygons"]:
            ax.add_patch(Polygon(polygon, closed=True, facecolor=field["colour"],
                                 edgecolor=field["colour"], linewidth=0.6, zorder=1))
    for line in layout["boundaries"]:
        ax.plot(line[:, 0], line[:, 1], color="black", linewidth=1.2, zorder=3)
    for _, t, left, right in layout["invariants"]:
        ax.plot([left, right], [t, t], color="black", linewidth=1.5, zorder=3)
    for name, x, bottom, top in layout["compounds"]:
        ax.plot([x, x], [bottom, top], color="#222222", linewidth=1.9, zorder=3)
    if layout["critical_points"]:
        xs, ts = zip(*layout["critical_points"])
        ax.plot(xs, ts, "o", color="black", markersize=5, zorder=4)
    align = {-1: "left", 0: "center", 1: "right"}
    for text in layout["texts"]:
        size = text["font"] * _POINTS_PER_PIXEL
        ax.text(text["x"], text["t"], text["text"], va="center", fontsize=size, zorder=5,
                ha="center" if text["vertical"] else align[text["align"]],
                rotation=90 if text["vertical"] else 0)
        if text["leader"]:
            (fx, ft), (tx, tt) = text["leader_from"], text["leader_to"]
            ax.plot([fx, tx], [ft, tt], color="#333333", linewidth=0.7, zorder=5)
    if layout["key"]:
        ax.text(0.0, -0.13, "    ".join(f"{number} {name}" for number, name in layout["key"]),
                transform=ax.transAxes, fontsize=12 * _POINTS_PER_PIXEL, va="top")
    f = layout["frame"]
    ax.set_xlim(0, 1)
    ax.set_ylim(f["t_low"], f["t_high"])
    ax.set_xticks(np.linspace(0, 1, 11))
    ax.set_xlabel(layout["x_label"])
    ax.set_ylabel("Temperature (K)")
    ax.set_title("\n".join(layout["title"]), fontsize=15 * _POINTS_PER_PIXEL + 1)
    if layout["celsius"]:
        right = ax.twinx()
        right.set_ylim(f["t_low"] - 273.15, f["t_high"] - 273.15)
        right.set_ylabel("Temperature (\u00b0C)")
    return ax


def gx(result, ax=None, relative=True):
    ax = _axes(ax)
    a, b = result.elements
    if relative:
        g0, g1 = result.ends

        def base(x):
            x = np.asarray(x)
            return (1 - x) * g0 + x * g1
    else:
        def base(x):
            return 0.0 * np.asarray(x)
    colour = {}
    for k, name in enumerate(result.phases):
        column = result.g[:, k]
        if np.all(np.isnan(column)):
            continue
        colour[name] = CURVE_COLOURS[len(colour) % len(CURVE_COLOURS)]
        ax.plot(result.x, column - base(result.x), color=colour[name], linewidth=1.8, label=name)
    for i, (_, lp, rp, xl, xr, gl, gr, _, _) in enumerate(result.tangents):
        ax.plot([xl, xr], [gl - base(xl), gr - base(xr)], color="black", linewidth=1.2,
                label="stable common tangents" if i == 0 else None)
        for x, g, p in ((xl, gl, lp), (xr, gr, rp)):
            ax.plot([x], [g - base(x)], "o", color=colour.get(p, "black"), markersize=6)
    for name, x, g in result.compounds:
        ax.plot([x], [g - base(x)], "D", color="black", markersize=6)
        ax.annotate(name, (x, g - base(x)), textcoords="offset points", xytext=(0, 8), ha="center")
    hull = result.hull - base(result.x)
    span = max(float(np.max(hull) - np.min(hull)), 100.0)
    ax.set_ylim(float(np.min(hull)) - 0.12 * span, float(np.max(hull)) + 1.5 * span)
    ax.set_xlim(0, 1)
    title = f"Gibbs energies of {a}-{b} at {result.temperature:g} K"
    if relative:
        title += "\nrelative to the line between the stable pure elements"
    return _finish(ax, f"Mole fraction of {b}",
                   "G - G(line), J/mol of atoms" if relative else "G, J/mol of atoms", title)


def step(result, ax=None):
    ax = _axes(ax)
    a, b = result.elements
    for k, name in enumerate(result.phases):
        ax.plot(result._curve_t, result._curve_amount[:, k], color=CURVE_COLOURS[k % len(CURVE_COLOURS)],
                linewidth=1.8, label=name)
    for t, _, _, kind in result.changes:
        ax.axvline(t, color="#808080", linestyle="--", linewidth=0.8)
        ax.annotate(f"{t:.2f} K" + (f" {kind}" if kind else ""), (t, 1.06), ha="center", fontsize="small")
    ax.set_xlim(result.temperature[0], result.temperature[-1])
    ax.set_ylim(-0.02, 1.12)
    return _finish(ax, "Temperature (K)", "Amount, mol of atoms per mol of alloy",
                   f"Phase amounts of {a}-{b} at X({b}) = {result.x:g}")


def scheil(result, equilibrium, ax=None):
    ax = _axes(ax)
    a, b = result.elements
    ax.plot(result.solid_fraction, result.temperature, color=CURVE_COLOURS[1], linewidth=2,
            label="Scheil-Gulliver")
    if equilibrium is not None:
        liquid = [k for k, name in enumerate(equilibrium.phases) if name in equilibrium._liquids]
        solid = 1.0 - equilibrium._curve_amount[:, liquid].sum(axis=1)
        keep = equilibrium._curve_t <= result.liquidus + 1e-4
        ax.plot(solid[keep], equilibrium._curve_t[keep], color=CURVE_COLOURS[0], linestyle="--",
                linewidth=1.8, label="equilibrium (lever rule)")
    low = min(float(result.temperature.min()), result.end_temperature)
    span = max(result.liquidus - low, 1.0)
    ax.set_ylim(low - 0.08 * span, result.liquidus + 0.12 * span)
    ax.set_xlim(0, 1)
    ax.annotate(f"liquidus {result.liquidus:.2f} K", (0.02, result.liquidus), textcoords="offset points",
                xytext=(0, 6))
    if result.ended:
        ax.axhline(result.end_temperature, color="#606060", linestyle=":", linewidth=1)
        ax.annotate(f"{result.end_temperature:.2f} K {result.end_kind}".rstrip(), (0.02, result.end_temperature),
                    textcoords="offset points", xytext=(0, 6))
    return _finish(ax, "Fraction of solid", "Temperature (K)", f"Solidification of {a}-{b} at X({b}) = {result.x:g}")
