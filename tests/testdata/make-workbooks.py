#!/usr/bin/python3
# Writes the Excel 97-2003 workbooks the reader's tests read back, with xlwt
# (Debian package python3-xlwt), an independent writer of the format. Run it
# from this folder when the cases change; the tests expect exactly the values
# below.
import datetime

import xlwt

DATE = xlwt.easyxf(num_format_str="YYYY-MM-DD")
DATETIME = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS")
TIME = xlwt.easyxf(num_format_str="HH:MM")


def ledger(path, dates_1904):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = dates_1904
    ws = wb.add_sheet("设备")
    for c, title in enumerate([" 编号 ", "名称", "原值", "在用", "购置日期", "登记时间", "班次", ""]):
        ws.write(0, c, title)
    ws.write(1, 0, "A-001")
    ws.write(1, 1, "数控车床")
    ws.write(1, 2, 125000.5)
    ws.write(1, 3, True)
    ws.write(1, 4, datetime.date(2024, 3, 15), DATE)
    ws.write(1, 5, datetime.datetime(2024, 3, 15, 14, 30, 5), DATETIME)
    ws.write(1, 6, datetime.time(12, 0), TIME)
    # row 3 left empty, row 4 with gaps and a cell past the titles
    ws.write(3, 0, "A-002")
    ws.write(3, 2, 42)
    ws.write(3, 3, False)
    ws.write(3, 8, "past the titles")
    ws.write(4, 1, "' or '1'='1")
    other = wb.add_sheet("第二页")
    other.write(0, 0, "名称")
    other.write(1, 0, "铣床")
    wb.save(path)


ledger("workbook-1900.xls", False)
ledger("workbook-1904.xls", True)
