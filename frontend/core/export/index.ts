// Taking work out of the program: a chart's data as CSV or a workbook, documents of whole
// sheets, file names, and saving into the folder the user chose (or a download).
export {
  chartTable,
  parseDateText,
  type ChartTable,
  type TableCell,
  type TableColumn,
} from "./chartTable";
export { toCsv } from "./csv";
export { toXlsx } from "./xlsx";
export { toPdf, type PdfDocument, type PdfItem, type PdfJpeg, type PdfPage } from "./pdf";
export { layoutGrid, paginate, type Box, type GridItem, type PagedBox } from "./pageLayout";
export { exportFileName } from "./fileNames";
export { ExportSaver, type ExportFile, type SavedExport } from "./exportSaver";
export { changeExportFolder, EXPORT_TEXTS, exportSaver, saveExport } from "./saveWithNotice";
