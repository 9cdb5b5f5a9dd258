import type { Opcao } from "./ficha";
import type { Numeral } from "./types";

// A choice of the form, "não classificado" first.
export function EscolhaDaFicha({
  rotulo,
  valor,
  opcoes,
  aoMudar,
}: {
  rotulo: string;
  valor: Numeral | "";
  opcoes: readonly Opcao[];
  aoMudar: (valor: Numeral | "") => void;
}) {
  return (
    <label className="campo">
      <span>{rotulo}</span>
      <select value={valor} onChange={(e) => aoMudar(e.target.value as Numeral | "")}>
        <option value="">não classificado</option>
        {opcoes.map((o) => (
          <option key={o.valor} value={o.valor}>
            {o.rotulo}
          </option>
        ))}
      </select>
    </label>
  );
}
