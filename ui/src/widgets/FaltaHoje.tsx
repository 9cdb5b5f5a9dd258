import { useOQueFalta } from "../kit/command_hooks";

// The header badge: what today's visit still lacks, once anything was stored.
export function FaltaHoje({ nome }: { nome: string }) {
  const falta = useOQueFalta(nome);
  if (!falta?.started || falta.missing.length === 0) return null;
  const lista = falta.missing.join(", ");
  const atrasados = falta.items.filter((i) => !i.routine && !i.done).map((i) => i.label);
  const dica =
    `Falta nesta consulta: ${lista}.` +
    (atrasados.length > 0 ? ` Acompanhamento em atraso: ${atrasados.join(", ")}.` : "");
  return (
    <span className="nota falta-hoje" title={dica}>
      Falta hoje: {lista.toLowerCase()}
    </span>
  );
}
