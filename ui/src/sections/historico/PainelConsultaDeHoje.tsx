import type { ItemDoQueFalta } from "../../bridge/types";
import { useOQueFalta } from "../../kit/command_hooks";
import { Painel } from "../../widgets/Painel";

export function LinhaDaConsultaDeHoje({ item }: { item: ItemDoQueFalta }) {
  return (
    <tr className={item.done ? undefined : "sugere"}>
      <td>{item.done ? "✓" : "—"}</td>
      <td>{item.label}</td>
      <td>{item.detail ?? (item.done ? "" : "falta")}</td>
    </tr>
  );
}

function TabelaDeItens({ itens }: { itens: ItemDoQueFalta[] }) {
  return (
    <table className="segmentos">
      <tbody>
        {itens.map((i) => (
          <LinhaDaConsultaDeHoje key={i.key} item={i} />
        ))}
      </tbody>
    </table>
  );
}

// Today's checklist, asked again every 8 s while shown.
export function PainelConsultaDeHoje({ nome }: { nome: string }) {
  const falta = useOQueFalta(nome);
  if (!falta || falta.items.length === 0) return null;
  return (
    <Painel titulo="Consulta de hoje">
      <TabelaDeItens itens={falta.items.filter((i) => i.routine)} />
      <p className="nota">Acompanhamento, que não se repete toda consulta:</p>
      <TabelaDeItens itens={falta.items.filter((i) => !i.routine)} />
      <p className="rodape-tabela">
        {falta.started
          ? "A rotina do dia é o que faz a próxima consulta poder ser comparada com esta."
          : "Nada guardado hoje ainda."}
      </p>
    </Painel>
  );
}
