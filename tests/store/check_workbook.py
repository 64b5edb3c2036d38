"""Reads a workbook export back with openpyxl and holds it against the CSV
export of the same store.

    check_workbook.py BOOK.xlsx EXPORT.csv [--about LABEL=VALUE]...

Prints every mismatch and exits 1 if there was one.
"""

import argparse
import csv
import datetime
import re
import sys
import zipfile

import openpyxl

HEADER = ["DATE", "SECONDS", "VALUE", "UNIT", "ACDC", "AUTO", "BASE VALUE"]
DATE_FORMAT = "%Y-%m-%d %H:%M:%S"
# The most series the chart has: Excel's limit.
MAX_SERIES = 255

OHM = "\u2126"
MICRO = "\u00b5"
DEGREE = "\u00b0"
# Unit text: (quantity's base unit, its size in base units). The empty text
# of a range without a unit has no known size.
BASE_UNITS = {
    "mV~": ("V~", 1e-3), "V~": ("V~", 1), "mV=": ("V=", 1e-3), "V=": ("V=", 1), "V": ("V", 1),
    OHM: (OHM, 1), "k" + OHM: (OHM, 1e3), "M" + OHM: (OHM, 1e6),
    "nF": ("F", 1e-9), MICRO + "F": ("F", 1e-6), "mF": ("F", 1e-3),
    MICRO + "A": ("A", 1e-6), "mA": ("A", 1e-3), "A": ("A", 1),
    "Hz": ("Hz", 1), "kHz": ("Hz", 1e3), "MHz": ("Hz", 1e6),
    DEGREE + "C": (DEGREE + "C", 1), DEGREE + "F": (DEGREE + "F", 1), "W": ("W", 1), "%": ("%", 1),
    "?": ("?", 1),
}

problems = []


def check(condition, message):
    if not condition:
        problems.append(message)
        if len(problems) > 20:
            report()


def report():
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


def shown(value):
    if isinstance(value, datetime.datetime):
        return value.strftime(DATE_FORMAT)
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return "" if value is None else str(value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("book")
    parser.add_argument("csv")
    parser.add_argument("--about", action="append", default=[], help="LABEL=VALUE of the sheet About")
    arguments = parser.parse_args()
    book_path, csv_path = arguments.book, arguments.csv
    about_expected = dict(item.split("=", 1) for item in arguments.about)

    with zipfile.ZipFile(book_path) as archive:
        check(archive.testzip() is None, "the zip archive is damaged")
        names = archive.namelist()
        check("xl/charts/chart1.xml" in names, "no chart part: %s" % names)
        chart = archive.read("xl/charts/chart1.xml").decode("utf-8") if "xl/charts/chart1.xml" in names else ""

    with open(csv_path, newline="", encoding="utf-8") as text:
        lines = list(csv.reader(text, delimiter=";"))
    check(lines[0] == ["DATE", "ACDC", "VALUE", "UNIT", "AUTO"], "unexpected CSV header %s" % lines[0])
    rows = lines[1:]

    book = openpyxl.load_workbook(book_path)
    check(book.sheetnames == ["Records", "Chart", "About"], "sheets %s" % book.sheetnames)
    sheet = book["Records"]
    check(sheet.freeze_panes == "A2", "frozen at %s" % sheet.freeze_panes)
    check(sheet.auto_filter.ref == "A1:G%d" % (len(rows) + 1), "autofilter %s" % sheet.auto_filter.ref)
    header = [cell for cell in next(sheet.iter_rows(min_row=1, max_row=1))]
    check([cell.value for cell in header] == HEADER, "header %s" % [cell.value for cell in header])
    check(all(cell.font.b for cell in header), "the header is not bold")
    for letter in "ABCDEFG":
        width = sheet.column_dimensions[letter].width
        check(width is not None and width >= 8, "column %s is %s wide" % (letter, width))
    check(sheet.max_row == len(rows) + 1, "%d sheet rows for %d CSV rows" % (sheet.max_row - 1, len(rows)))

    first = None
    for number, (line, cells) in enumerate(zip(rows, sheet.iter_rows(min_row=2)), start=2):
        date, acdc, value, unit, auto = line
        at = "row %d" % number
        check(isinstance(cells[0].value, datetime.datetime), "%s: DATE %r is no date-time" % (at, cells[0].value))
        check(cells[0].number_format == "yyyy-mm-dd hh:mm:ss", "%s: DATE shown as %s" % (at, cells[0].number_format))
        check(shown(cells[0].value) == date, "%s: DATE %s, CSV %s" % (at, shown(cells[0].value), date))
        moment = datetime.datetime.strptime(date, DATE_FORMAT)
        first = first or moment
        check(cells[1].data_type == "n" and cells[1].value == (moment - first).total_seconds(),
              "%s: SECONDS %r" % (at, cells[1].value))
        if value == "OL":
            check(cells[2].value is None, "%s: an overload gave VALUE %r" % (at, cells[2].value))
        else:
            check(cells[2].data_type == "n" and cells[2].value == float(value),
                  "%s: VALUE %r, CSV %s" % (at, cells[2].value, value))
            decimals = len(value.partition(".")[2])
            shows = "0." + "0" * decimals if decimals else "0"
            check(cells[2].number_format == shows,
                  "%s: VALUE shown as %s, CSV %s" % (at, cells[2].number_format, value))
        for cell, expected, name in ((cells[3], unit, "UNIT"), (cells[4], acdc, "ACDC"), (cells[5], auto, "AUTO")):
            # An empty text leaves the cell empty.
            check(cell.value is None if expected == "" else cell.data_type == "s" and cell.value == expected,
                  "%s: %s %r, CSV %s" % (at, name, cell.value, expected))
        base = cells[6].value
        if value == "OL" or unit not in BASE_UNITS:
            check(base is None, "%s: BASE VALUE %r for %s %s" % (at, base, value, unit))
        else:
            expected = float(value) * BASE_UNITS[unit][1]
            check(cells[6].data_type == "n" and base is not None and abs(base - expected) <= 1e-12 * abs(expected),
                  "%s: BASE VALUE %r for %s %s" % (at, base, value, unit))

    # The chart draws BASE VALUE over SECONDS, one series for each stretch
    # of rows between gaps in time (more than two intervals) and changes of
    # quantity, so that no line joins them.
    about_cells = {shown(row[0].value): row[1].value for row in book["About"].iter_rows() if row[0].value}
    interval = max(int(about_cells.get("Interval (s)") or 1), 1)
    starts = []
    previous_seconds = previous_quantity = None
    for index, row in enumerate(rows):
        quantity = BASE_UNITS.get(row[3], (row[3], None))[0]
        try:
            seconds = (datetime.datetime.strptime(row[0], DATE_FORMAT) - first).total_seconds()
        except ValueError:
            seconds = None
        gap = seconds is not None and previous_seconds is not None and seconds - previous_seconds > 2 * interval
        if (index == 0 or gap or quantity != previous_quantity) and len(starts) < MAX_SERIES:
            starts.append(index + 2)
        previous_quantity = quantity
        if seconds is not None:
            previous_seconds = seconds
    expected_series = [(start, (starts[i + 1] - 1) if i + 1 < len(starts) else len(rows) + 1)
                       for i, start in enumerate(starts)]
    series = re.findall(r"<c:ser>.*?<c:xVal>.*?<c:f>Records!\$B\$(\d+):\$B\$(\d+)</c:f>.*?"
                        r"<c:yVal>.*?<c:f>Records!\$G\$(\d+):\$G\$(\d+)</c:f>.*?</c:ser>", chart, re.S)
    check([(int(a), int(b)) for a, b, c, d in series] == expected_series
          and all((a, b) == (c, d) for a, b, c, d in series),
          "the chart's series %s, expected BASE VALUE over SECONDS of rows %s" % (series[:5], expected_series[:5]))
    check("<c:scatterChart>" in chart and '<c:symbol val="none"/>' in chart,
          "the chart is no scatter chart with straight lines")
    # Without the element, a spreadsheet shows empty cells as gaps.
    check("<c:dispBlanksAs" not in chart or '<c:dispBlanksAs val="gap"/>' in chart,
          "empty cells are not shown as gaps")
    x_axis = re.search(r"<c:valAx>.*?</c:valAx>", chart, re.S)
    check(x_axis is not None and '<c:axPos val="b"/>' in x_axis.group(0)
          and '<c:tickLblPos val="low"/>' in x_axis.group(0),
          "the time axis's labels are not at the bottom of the plot")
    units = []
    for row in rows:
        quantity = BASE_UNITS.get(row[3], (row[3], None))[0]
        if quantity not in units:
            units.append(quantity)
    title = ", ".join(units[:3])
    check(re.search(r"<c:title>.*?<a:t>%s" % re.escape(title), chart, re.S) is not None,
          "the chart's title is not %s" % title)
    check("<a:t>sec</a:t>" in chart, "the time axis is not labelled")

    about = {shown(row[0].value): row[1] for row in book["About"].iter_rows() if row[0].value}
    expected = {"Start": rows[0][0], "End": rows[-1][0], "Samples": str(len(rows)),
                "Overloads (VALUE empty)": str(sum(1 for row in rows if row[2] == "OL"))}
    expected.update(about_expected)
    for label, value in expected.items():
        cell = about.get(label)
        check(cell is not None and shown(cell.value) == value,
              "About %s: %r, expected %s" % (label, cell.value if cell else None, value))
    for label in ("Start", "End"):
        check(label in about and isinstance(about[label].value, datetime.datetime), "About %s is no date-time" % label)
    for label in ("Interval (s)", "Device", "Program version"):
        check(label in about and about[label].value is not None, "About has no %s" % label)

    report()


if __name__ == "__main__":
    main()
