// A score from 0 to 10, or "—" for not answered.
const NOTAS = Array.from({ length: 11 }, (_, i) => i);

export function EscolhaDeNota({
  valor,
  aoMudar,
  rotulo,
}: {
  valor: number | null;
  aoMudar: (nota: number | null) => void;
  rotulo: string;
}) {
  return (
    <select
      className="num"
      aria-label={rotulo}
      value={valor === null ? "" : String(valor)}
      onChange={(e) => aoMudar(e.target.value === "" ? null : Number(e.target.value))}
    >
      <option value="">—</option>
      {NOTAS.map((n) => (
        <option key={n} value={n}>
          {n}
        </option>
      ))}
    </select>
  );
}
