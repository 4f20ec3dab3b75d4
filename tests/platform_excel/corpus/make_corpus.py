#!/usr/bin/python3
"""Writes the broken workbooks the engine must refuse cleanly (run once; the files are kept)."""
import io
import zipfile

TYPES = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/></Types>')
ROOT = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
BOOK = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
BOOKRELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '%s</Relationships>')
STRINGS_REL = '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
SHEET = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
         'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData>%s</sheetData>%s</worksheet>')
TABLE_RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
              '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/table" Target="../tables/table1.xml"/></Relationships>')


def package(sheet_rows='<row r="1"><c r="A1"><v>1</v></c></row>', extra_sheet='', parts=None, drop=()):
    files = {
        '[Content_Types].xml': TYPES,
        '_rels/.rels': ROOT,
        'xl/workbook.xml': BOOK,
        'xl/_rels/workbook.xml.rels': BOOKRELS % '',
        'xl/worksheets/sheet1.xml': SHEET % (sheet_rows, extra_sheet),
    }
    files.update(parts or {})
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in files.items():
            if name not in drop:
                z.writestr(name, text)
    return out.getvalue()


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


good = package()
write('not_a_zip.xlsx', b'This is a text file, not a workbook.\n')
write('empty.xlsx', b'')
write('truncated.xlsx', good[: len(good) // 2])
corrupt = bytearray(good)
# Damage the compressed data of the first entry (after its 30-byte header and name).
start = 30 + len('[Content_Types].xml')
for i in range(start + 5, start + 25):
    corrupt[i] ^= 0x5A
write('corrupt_data.xlsx', bytes(corrupt))
write('no_content_types.xlsx', package(drop=('[Content_Types].xml',)))
write('no_workbook.xlsx', package(drop=('xl/workbook.xml',)))
write('no_sheet_part.xlsx', package(drop=('xl/worksheets/sheet1.xml',)))
write('malformed_sheet.xlsx', package(sheet_rows='<row r="1"><c r="A1"><v>1</v></row>'))
write('column_beyond_xfd.xlsx', package(sheet_rows='<row r="1"><c r="XFE1"><v>1</v></c></row>'))
write('row_beyond_limit.xlsx', package(sheet_rows='<row r="1048577"><c r="A1048577"><v>1</v></c></row>'))
write('nonsense_reference.xlsx', package(sheet_rows='<row r="1"><c r="1A"><v>1</v></c></row>'))
write('bad_number.xlsx', package(sheet_rows='<row r="1"><c r="A1"><v>twelve</v></c></row>'))
write('missing_shared_string.xlsx', package(sheet_rows='<row r="1"><c r="A1" t="s"><v>7</v></c></row>',
      parts={'xl/_rels/workbook.xml.rels': BOOKRELS % STRINGS_REL,
             'xl/sharedStrings.xml': '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>a</t></si></sst>'}))
write('absurd_columns.xlsx', package(extra_sheet='', sheet_rows='',
      parts={'xl/worksheets/sheet1.xml': SHEET.replace('<sheetData>', '<cols><col min="5" max="99999" width="3"/></cols><sheetData>') % ('', '')}))
write('table_wider_than_columns.xlsx', package(
    sheet_rows='<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c><c r="B1" t="inlineStr"><is><t>B</t></is></c></row>',
    extra_sheet='<tableParts count="1"><tablePart r:id="rId1"/></tableParts>',
    parts={'xl/worksheets/_rels/sheet1.xml.rels': TABLE_RELS,
           'xl/tables/table1.xml': '<table xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" id="1" name="t" displayName="t" ref="A1:C3">'
                                   '<tableColumns count="2"><tableColumn id="1" name="A"/><tableColumn id="2" name="B"/></tableColumns></table>'}))
write('table_part_missing.xlsx', package(
    extra_sheet='<tableParts count="1"><tablePart r:id="rId1"/></tableParts>',
    parts={'xl/worksheets/_rels/sheet1.xml.rels': TABLE_RELS}))
