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

HEADER = ["DATE", "SECONDS", "VALUE", "UNIT", "ACDC", "AUTO"]
DATE_FORMAT = "%Y-%m-%d %H:%M:%S"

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
    check(sheet.auto_filter.ref == "A1:F%d" % (len(rows) + 1), "autofilter %s" % sheet.auto_filter.ref)
    header = [cell for cell in next(sheet.iter_rows(min_row=1, max_row=1))]
    check([cell.value for cell in header] == HEADER, "header %s" % [cell.value for cell in header])
    check(all(cell.font.b for cell in header), "the header is not bold")
    for letter in "ABCDEF":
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

    last_row = len(rows) + 1
    for reference in ("Records!$B$2:$B$%d" % last_row, "Records!$C$2:$C$%d" % last_row):
        check(reference in chart, "the chart does not plot %s" % reference)
    check("<c:scatterChart>" in chart and '<c:symbol val="none"/>' in chart,
          "the chart is no scatter chart with straight lines")
    units = []
    for row in rows:
        if row[3] not in units:
            units.append(row[3])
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
