import { useState } from "react";

import { useConfirmarPaciente } from "../../kit/accepted_patient";
import { invocar } from "../../bridge/bridge";
import { useAcao, useComando } from "../../kit/command_hooks";
import { formatarDia } from "../../kit/dates";
import { casasDaMudancaDeSangue, ehDeSangue, formatarMudanca, medidaOuTraco } from "../../kit/numbers";
import { Aviso } from "../../widgets/Aviso";
import { Painel } from "../../widgets/Painel";
import { ajustarDias, diasPadrao, textoDosDias } from "./history_view";
import type { Comparacao } from "./types";
import { copiarTexto } from "../../kit/clipboard";

// Two consultation days side by side; "De" follows the reference day.
export function PainelCompararConsultas({
  nome,
  datas,
  referencia,
}: {
  nome: string;
  datas: string[];
  referencia: string | null;
}) {
  const [escolha, setEscolha] = useState(() => diasPadrao(datas, referencia));
  const [referenciaVista, setReferenciaVista] = useState(referencia);
  // Adjusted during render, so that no comparison is asked for a stale day.
  const ajustada = ajustarDias(escolha, datas, referencia, referenciaVista);
  if (ajustada !== escolha) setEscolha(ajustada);
  if (referencia !== referenciaVista) setReferenciaVista(referencia);

  const { de, ate } = ajustada;
  const { dados, erro } = useComando<Comparacao | null>("comparar_consultas", { nome, de, ate });
  const { executar, estado } = useAcao();
  const confirmarPaciente = useConfirmarPaciente(nome);

  const copiar = () =>
    executar("", async () => {
      const paraQuem = await confirmarPaciente();
      if (paraQuem === null) return null;
      const texto = await invocar<string>("resumo_da_evolucao", { nome: paraQuem, de, ate });
      if (texto) await copiarTexto(texto);
      return null;
    });

  const linhas = dados?.rows ?? [];
  return (
    <Painel
      titulo="Comparar consultas"
      largo
      acao={
        linhas.length > 0 && (
          <div className="acoes">
            <button type="button" className="secundario" onClick={() => void copiar()}>
              Copiar evolução para o prontuário
            </button>
          </div>
        )
      }
    >
      <Aviso estado={estado} />
      {erro && <p className="avisos">{erro}</p>}
      <div className="escolha-datas">
        <label className="campo">
          <span>De</span>
          <select value={de} onChange={(e) => setEscolha({ de: e.target.value, ate })}>
            {datas.map((d) => (
              <option key={d} value={d}>
                {d === referencia ? `${formatarDia(d)} · referência` : formatarDia(d)}
              </option>
            ))}
          </select>
        </label>
        <label className="campo">
          <span>Até</span>
          <select value={ate} onChange={(e) => setEscolha({ de, ate: e.target.value })}>
            {datas.map((d) => (
              <option key={d} value={d}>
                {formatarDia(d)}
              </option>
            ))}
          </select>
        </label>
      </div>
      {dados && <p className="nota">{textoDosDias(dados.days)}</p>}
      {dados && (
        <table className="segmentos">
          <thead>
            <tr>
              <th>Medida</th>
              <th className="num">{formatarDia(dados.from)}</th>
              <th className="num">{formatarDia(dados.to)}</th>
              <th className="num">Diferença</th>
            </tr>
          </thead>
          <tbody>
            {/* A blood analyte of several results on a day has a row for each. */}
            {dados.rows.map((l, i) => (
              <tr key={`${l.key}|${i}`}>
                <td>{l.label}</td>
                <td className="num">{medidaOuTraco(l.from, l.unit, l.key, l.fromQualifier)}</td>
                <td className="num">{medidaOuTraco(l.to, l.unit, l.key, l.toQualifier)}</td>
                <td className="num">
                  {formatarMudanca(l, ehDeSangue(l.key) ? casasDaMudancaDeSangue(l.from, l.to) : undefined)}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {dados && (
        <p className="rodape-tabela">
          Medida que só existe num dos lados aparece com o outro em branco: o exame não foi feito naquela consulta.
        </p>
      )}
    </Painel>
  );
}
