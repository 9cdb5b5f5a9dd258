import type { ReactNode } from "react";

import type { ReportHeader, Sexo } from "../../bridge/types";
import { avisoSemOSexo, useConferencia } from "../../kit/blood_results";
import { useComando } from "../../kit/command_hooks";
import { rotuloDoTipo } from "../../kit/constants";
import { formatarDataEHora, formatarDia } from "../../kit/dates";
import { ehDeSangue, formatarMedida, formatarNumero, medidaOuTraco, resultadoComUnidade } from "../../kit/numbers";
import { CabecalhoDoLaudo } from "../../widgets/CabecalhoDoLaudo";
import { GraficoDaSerie, rotuloDaSerie } from "../../widgets/GraficoDaSerie";
import {
  detalhesDaAvaliacao,
  diaDoMomento,
  ehSintoma,
  EVORIX_TOTAL,
  exameAntigo,
  GRAFICOS_NO_LAUDO,
  itensDoSangueParaConferir,
  leiturasDosSintomas,
  linhasDeMedidas,
  linhasDoSangue,
  marcaNoLaudo,
  marcasDasMedidas,
  paresDeSintomas,
  temTabelaDoSangue,
  tiposDoDia,
  variacaoDaConsulta,
  variacaoDesdeReferencia,
} from "./report";
import type {
  Comparacao,
  Consulta,
  MetricaDaConsulta,
  RegistroDaConsulta,
  SangueDoLaudo,
  SerieDaEvolucao,
} from "./types";

export const RODAPE_DO_LAUDO =
  "Valores de bioimpedância, ultrassom e volumes são estimativas e apoiam, mas não substituem, a avaliação " +
  "clínica. Exames comparados ao longo do tempo devem ser feitos no mesmo aparelho e nas mesmas condições. " +
  "Documento gerado pelo Quorlane Tools, software não certificado; a responsabilidade pelo conteúdo é de quem assina.";

const REFERENCIA_DO_EVORIX =
  "Questionário Evorix de sintomas de quorlane, validado em publicação de 2020. Mede sintoma, não é critério diagnóstico.";

export interface PropsDoLaudoDaConsulta {
  consulta: Consulta;
  nome: string;
  cabecalho: ReportHeader;
  evolucao: SerieDaEvolucao[] | null;
  desdeReferencia: Comparacao | null;
  sangue: SangueDoLaudo | null;
  // The history's records: a repeated blood result is set beside its like
  // among the earlier day's results.
  registros: readonly RegistroDaConsulta[];
  // The sentence that says what the report lacks, or null.
  nota: string | null;
  // The accepted patient's sex, which chooses her range where the laboratory
  // prints one per sex; null while unknown.
  sexo: Sexo | null;
}

function Secao({ titulo, children }: { titulo: string; children: ReactNode }) {
  return (
    <section className="secao-laudo">
      <h2>{titulo}</h2>
      {children}
    </section>
  );
}

// A change and its percentage, each kept whole, the line free to break
// between them: a narrow column must not squeeze the labels' column.
function EmPartes({ texto }: { texto: string }) {
  const corte = texto.indexOf(" (");
  if (corte < 0) return <span className="inteiro">{texto}</span>;
  return (
    <>
      <span className="inteiro">{texto.slice(0, corte)}</span> <span className="inteiro">{texto.slice(corte + 1)}</span>
    </>
  );
}

// The previous value with its date and, past a year, the mark that says so;
// the line may break between them, never inside the value.
function Anterior({ m, texto }: { m: MetricaDaConsulta; texto: string }) {
  return (
    <>
      <span className="inteiro">{texto}</span>
      {m.previousAt && <small> {diaDoMomento(m.previousAt)}</small>}
      {m.previousAt && exameAntigo(m) && (
        <>
          {" "}
          <span className="exame-antigo" title="Mais de um ano: a variação não é desde a última consulta.">
            · exame antigo
          </span>
        </>
      )}
    </>
  );
}

// The report of one consultation day, as it shows and prints.
export function LaudoDaConsulta({
  consulta,
  nome,
  cabecalho,
  evolucao,
  desdeReferencia,
  sangue,
  registros,
  nota,
  sexo,
}: PropsDoLaudoDaConsulta) {
  const metricas = consulta.metrics;
  // Readings of other scores (the day or the patient before) are not matched.
  const leiturasDoDia = useComando<(string | null)[]>("mudancas_de_sintomas", { itens: paresDeSintomas(metricas) });
  const leituras = leiturasDosSintomas(metricas, leiturasDoDia.emDia ? leiturasDoDia.dados : null);
  const evorix = metricas.find((m) => m.key === EVORIX_TOTAL);
  const sintomas = metricas.filter((m) => ehSintoma(m.key));
  const medidas = linhasDeMedidas(
    metricas.filter((m) => !ehSintoma(m.key) && m.key !== EVORIX_TOTAL),
    sangue,
    consulta.date,
    registros,
  );
  const comVariacao = medidas.some((m) => m.change !== null && m.change !== undefined);
  const linhasDaReferencia = (desdeReferencia?.rows ?? []).filter((l) => l.from !== null && l.to !== null);
  const series = (evolucao ?? []).filter((s) => s.points.length >= 2).slice(0, GRAFICOS_NO_LAUDO);
  const detalhes = detalhesDaAvaliacao(consulta.records, sangue);
  const linhasDeSangue = sangue ? linhasDoSangue(sangue) : [];
  // The results with a reference are rated for her, the results in words too.
  const { posicoes: aConferir, itens: itensDoSangue } = itensDoSangueParaConferir(linhasDeSangue);
  const conferidas = useConferencia(itensDoSangue, sexo);
  const marcasDoSangue = new Map<number, string>();
  aConferir.forEach((i, k) => {
    const marca = marcaNoLaudo(conferidas.notas?.[k]);
    if (marca) marcasDoSangue.set(i, marca);
  });
  // The day's blood results among the measures carry the same marks; the
  // table is busy until the day's blood table is in and rated.
  const sangueDoDia = sangue !== null && sangue.measuredAt.slice(0, 10) === consulta.date;
  const marcasDasMedidasDoDia = marcasDasMedidas(medidas, linhasDeSangue, marcasDoSangue, sangueDoDia);
  const medidasAConferir = medidas.some((m) => ehDeSangue(m.key)) && (!sangueDoDia || conferidas.conferindo);
  // Results whose reference is per sex, while her sex is not known.
  const semOSexo = avisoSemOSexo(conferidas.notas);
  const plano = consulta.plan ?? "";
  const temPlano = plano.trim() !== "";
  const nomeAparado = nome.trim();

  return (
    <article className="laudo">
      <CabecalhoDoLaudo cabecalho={cabecalho} />
      <h1>Laudo da consulta</h1>
      <dl className="identificacao">
        <div>
          <dt>Paciente</dt>
          <dd>{nomeAparado === "" ? "—" : nomeAparado}</dd>
        </div>
        <div>
          <dt>Data</dt>
          <dd>{formatarDia(consulta.date)}</dd>
        </div>
        <div>
          <dt>Exames do dia</dt>
          <dd>{tiposDoDia(consulta.records)}</dd>
        </div>
      </dl>

      {evorix && (
        <Secao titulo="Evorix">
          <p>
            <strong>{formatarNumero(evorix.value, 0)} de 150</strong>
            {evorix.previous !== null && evorix.previous !== undefined && (
              <>
                {" — antes "}
                {formatarNumero(evorix.previous, 0)}
                {evorix.previousAt && `, em ${diaDoMomento(evorix.previousAt)}`}
              </>
            )}
            .
          </p>
          <p className="rodape-tabela">{REFERENCIA_DO_EVORIX}</p>
        </Secao>
      )}

      {sintomas.length > 0 && (
        <Secao titulo="Sintomas nas últimas 4 semanas (0 a 10)">
          <table className="segmentos">
            <thead>
              <tr>
                <th>Sintoma</th>
                <th className="num">Hoje</th>
                <th className="num">Antes</th>
                <th>Leitura</th>
              </tr>
            </thead>
            <tbody>
              {sintomas.map((m) => (
                <tr key={m.key}>
                  <td>{m.label}</td>
                  <td className="num">{formatarNumero(m.value, 0)}</td>
                  <td className="num">
                    {m.previous === null || m.previous === undefined ? "—" : formatarNumero(m.previous, 0)}
                    {m.previousAt && <small> {diaDoMomento(m.previousAt)}</small>}
                  </td>
                  <td>{leituras.get(m.key) ?? "—"}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <p className="rodape-tabela">
            Diferença de dois pontos é o que conta como melhora ou piora; abaixo disso é oscilação do dia.
          </p>
        </Secao>
      )}

      <Secao titulo="Medidas">
        <table className="segmentos" aria-busy={medidasAConferir}>
          <thead>
            <tr>
              <th>Medida</th>
              <th className="num">Resultado</th>
              {comVariacao && <th className="num">Consulta anterior</th>}
              {comVariacao && <th className="num">Variação</th>}
            </tr>
          </thead>
          <tbody>
            {medidas.map((m, i) => (
              // An analyte measured twice on the day has two rows of its key.
              <tr key={`${m.key}-${i}`}>
                <td>{m.label}</td>
                <td className={marcasDasMedidasDoDia[i] ? "num fora-da-faixa" : "num"}>
                  {formatarMedida(m.value, m.unit, m.key, m.qualifier)}
                  {marcasDasMedidasDoDia[i]}
                </td>
                {comVariacao && (
                  <td className="num partes">
                    <Anterior m={m} texto={medidaOuTraco(m.previous, m.unit, m.key, m.previousQualifier)} />
                  </td>
                )}
                {comVariacao && (
                  <td className="num partes">
                    {m.change === null || m.change === undefined ? "—" : <EmPartes texto={variacaoDaConsulta(m)} />}
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </Secao>

      {desdeReferencia && linhasDaReferencia.length > 0 && (
        <Secao
          titulo={`Desde a consulta de referência (${formatarDia(desdeReferencia.from)}, ${Math.abs(desdeReferencia.days)} dias)`}
        >
          <table className="segmentos">
            <thead>
              <tr>
                <th>Medida</th>
                <th className="num">Referência</th>
                <th className="num">Agora</th>
                <th className="num">Variação</th>
              </tr>
            </thead>
            <tbody>
              {linhasDaReferencia.map((l, i) => (
                <tr key={`${l.key}|${i}`}>
                  <td>{l.label}</td>
                  <td className="num">{formatarMedida(l.from as number, l.unit, l.key, l.fromQualifier)}</td>
                  <td className="num">{formatarMedida(l.to as number, l.unit, l.key, l.toQualifier)}</td>
                  <td className="num partes">
                    {l.change === null ? "—" : <EmPartes texto={variacaoDesdeReferencia(l)} />}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </Secao>
      )}

      {series.length > 0 && (
        <Secao titulo="Evolução">
          <div className="graficos-do-laudo">
            {series.map((s) => (
              <figure key={s.key}>
                <figcaption>{rotuloDaSerie(s)}</figcaption>
                <GraficoDaSerie serie={s} />
              </figure>
            ))}
          </div>
        </Secao>
      )}

      {detalhes.length > 0 && (
        <Secao titulo="Avaliação clínica">
          <table className="segmentos">
            <tbody>
              {detalhes.map((d, i) => (
                <tr key={i}>
                  <td>{d.label}</td>
                  <td>{d.value}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </Secao>
      )}

      {temTabelaDoSangue(sangue) && (
        <Secao titulo={`Exames de sangue (${diaDoMomento(sangue.measuredAt)})`}>
          {semOSexo && <p className="nota sem-sexo">{semOSexo}</p>}
          <table className="segmentos sangue-do-laudo" aria-busy={conferidas.conferindo}>
            <thead>
              <tr>
                <th>Exame</th>
                <th className="num">Resultado</th>
                <th>Referência do laboratório</th>
              </tr>
            </thead>
            <tbody>
              {linhasDeSangue.map(({ rotulo, metrica: m, texto, referencia }, i) => {
                // Two collections of one day may each hold the same analyte.
                const marca = marcasDoSangue.get(i);
                return (
                  <tr key={i}>
                    <td>{rotulo}</td>
                    <td className={marca ? "num fora-da-faixa" : "num"}>
                      {m ? resultadoComUnidade(m.value, m.unit, m.qualifier) : texto}
                      {marca}
                    </td>
                    <td className="referencia">{referencia || "—"}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </Secao>
      )}

      {temPlano && (
        <Secao titulo="Conduta">
          <p className="anotacao">{plano}</p>
        </Secao>
      )}

      {consulta.records
        .filter((r) => r.note)
        .map((r) => (
          <Secao key={r.id} titulo={`Observação · ${rotuloDoTipo(r.kind)}`}>
            <p className="anotacao">{r.note}</p>
          </Secao>
        ))}

      {/* The last section and the closing notes go to paper together: a page
          never holds the notes alone. */}
      <div className="fim-do-laudo">
        <Secao titulo="Origem dos dados">
          <ul className="lista-simples">
            {consulta.records.map((r) => (
              <li key={r.id}>
                {rotuloDoTipo(r.kind)} · {formatarDataEHora(r.measuredAt)}
                {r.source && ` · ${r.source}`}
              </li>
            ))}
          </ul>
        </Secao>

        {typeof nota === "string" && <p className="nota-laudo">{nota}</p>}
        <p className="nota-laudo">{RODAPE_DO_LAUDO}</p>
      </div>
    </article>
  );
}
