// Reads a GEDCOM file with the independent reader read-gedcom and prints every
// line below the header as its tag path and value, one a line, for the tests
// that look for a structure where GEDCOM puts it:
//   INDI.BIRT.PLAC<TAB>Westborough, Worcester, Massachusetts
// (a line break of a value written as the two characters \n).
// A pointer to a source record is followed by that record's title:
//   INDI.BIRT.SOUR>TITL<TAB>Parish register of Millbrook
// With --count, prints each path once with how often it occurs instead.
// Usage: node tag_paths_with_read_gedcom.js MODULE_DIR FILE [--count]
const fs = require('fs');
const reader = require(process.argv[2]);
const bytes = fs.readFileSync(process.argv[3]);
const count = process.argv[4] === '--count';
const gedcom = reader.readGedcom(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
const root = gedcom[0];
const titles = {};
for (const record of root.children) {
    if (record.tag !== 'SOUR' || !record.pointer) continue;
    const titl = record.children.find((c) => c.tag === 'TITL');
    titles[record.pointer] = titl ? titl.value : '';
}
const out = [];
const counts = new Map();
function walk(node, path) {
    const here = path === '' ? node.tag : path + '.' + node.tag;
    if (count) {
        counts.set(here, (counts.get(here) || 0) + 1);
    } else {
        out.push(here + '\t' + (node.value === null ? '' : node.value.replace(/\n/g, '\\n')));
        if (node.tag === 'SOUR' && path !== '' && node.value in titles)
            out.push(here + '>TITL\t' + titles[node.value]);
    }
    for (const child of node.children) walk(child, here);
}
for (const record of root.children)
    if (record.tag !== 'HEAD' && record.tag !== 'TRLR') walk(record, '');
if (count)
    for (const [path, n] of [...counts.entries()].sort()) out.push(path + '\t' + n);
console.log(out.join('\n'));
