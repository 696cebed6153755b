interface SchemaListViewProps {
  /** Shows the editor once a schema is open. */
  onOpenEditor: () => void;
}

/** The schema list: "Mis schemas", the local and cloud-only cards and their dialogs. */
export function SchemaListView(props: SchemaListViewProps) {
  void props;
  return (
    <div className="mx-auto w-full max-w-6xl px-6 py-10">
      <h1 className="text-2xl font-semibold tracking-tight text-white">Mis schemas</h1>
    </div>
  );
}
