// Reads a GEDCOM file with the independent reader read-gedcom and prints what
// it found, one fact a line, for the export tests to compare:
//   persons N / families N / name VALUE / date-not-understood VALUE / dangling POINTER
// A file the reader refuses ends this script with exit code 1 and its error.
// Usage: node check_with_read_gedcom.js MODULE_DIR FILE
const fs = require('fs');
const reader = require(process.argv[2]);
const bytes = fs.readFileSync(process.argv[3]);
const gedcom = reader.readGedcom(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
const persons = gedcom.getIndividualRecord();
const families = gedcom.getFamilyRecord();
const out = [];
out.push('persons ' + persons.length);
out.push('families ' + families.length);
for (const name of persons.getName().value()) out.push('name ' + name);
const ids = new Set(persons.pointer());
for (const pointer of families.get(['HUSB', 'WIFE', 'CHIL']).value())
    if (!ids.has(pointer)) out.push('dangling ' + pointer);
const familyIds = new Set(families.pointer());
for (const pointer of persons.get(['FAMS', 'FAMC']).value())
    if (!familyIds.has(pointer)) out.push('dangling ' + pointer);
for (const date of persons.get(null).get('DATE').value().concat(families.get(null).get('DATE').value()))
    if (reader.parseDate(date) === null) out.push('date-not-understood ' + date);
console.log(out.join('\n'));
