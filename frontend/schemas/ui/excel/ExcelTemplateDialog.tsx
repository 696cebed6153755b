/** "Generar plantilla Excel" for the open schema; open while its flag is set. */
export function ExcelTemplateDialog() {
  return null;
}
